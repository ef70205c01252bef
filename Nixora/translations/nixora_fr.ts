<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AboutViewController</name>
    <message>
        <source>About Nixora</source>
        <translation>À propos de Nixora</translation>
    </message>
    <message>
        <source>Nixora icon</source>
        <translation>Icône de Nixora</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Compilation</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Removes private metadata from photos and documents before you share them.</source>
        <translation>Supprime les métadonnées privées des photos et des documents avant que vous ne les partagiez.</translation>
    </message>
    <message>
        <source>Acknowledgements</source>
        <translation>Remerciements</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>AckViewController</name>
    <message>
        <source>Acknowledgements</source>
        <translation>Remerciements</translation>
    </message>
</context>
<context>
    <name>AdvancedSettingsPane</name>
    <message>
        <source>Metadata to Remove</source>
        <translation>Métadonnées à supprimer</translation>
    </message>
    <message>
        <source>Remove all metadata</source>
        <translation>Supprimer toutes les métadonnées</translation>
    </message>
    <message>
        <source>EXIF, IPTC, XMP, GPS, maker notes and every identifying name.</source>
        <translation>EXIF, IPTC, XMP, GPS, notes du fabricant et tout nom identifiant.</translation>
    </message>
    <message>
        <source>Remove the custom properties</source>
        <translation>Supprimer les propriétés personnalisées</translation>
    </message>
    <message>
        <source>Only the property names listed on the right.</source>
        <translation>Uniquement les propriétés listées à droite.</translation>
    </message>
    <message>
        <source>Remove GPS data</source>
        <translation>Supprimer les données GPS</translation>
    </message>
    <message>
        <source>Positions, altitude and direction.</source>
        <translation>Positions, altitude et direction.</translation>
    </message>
    <message>
        <source>Remove XMP data</source>
        <translation>Supprimer les données XMP</translation>
    </message>
    <message>
        <source>The XMP packet of images and PDF documents.</source>
        <translation>Le paquet XMP des images et des documents PDF.</translation>
    </message>
    <message>
        <source>Remove colour profiles</source>
        <translation>Supprimer les profils de couleur</translation>
    </message>
    <message>
        <source>Colours may look different in other programs.</source>
        <translation>Les couleurs peuvent paraître différentes dans d’autres programmes.</translation>
    </message>
    <message>
        <source>Custom Properties</source>
        <translation>Propriétés personnalisées</translation>
    </message>
    <message>
        <source>Add…</source>
        <translation>Ajouter…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Reset…</source>
        <translation>Réinitialiser…</translation>
    </message>
    <message>
        <source>Software Updates</source>
        <translation>Mises à jour du logiciel</translation>
    </message>
    <message>
        <source>Check and notify me</source>
        <translation>Vérifier et me prévenir</translation>
    </message>
    <message>
        <source>Download and install automatically</source>
        <translation>Installer automatiquement</translation>
    </message>
    <message>
        <source>Don&apos;t check</source>
        <translation>Ne pas vérifier</translation>
    </message>
    <message>
        <source>Duplicate Property</source>
        <translation>Propriété en double</translation>
    </message>
    <message>
        <source>The property &apos;%1&apos; already exists in your list.</source>
        <translation>La propriété « %1 » figure déjà dans votre liste.</translation>
    </message>
    <message>
        <source>Reset Custom Properties</source>
        <translation>Réinitialiser les propriétés personnalisées</translation>
    </message>
    <message>
        <source>Are you sure you want to reset the customn properties to default settings? This action cannot be undone.</source>
        <translation>Voulez-vous vraiment rétablir les propriétés personnalisées par défaut ? Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
</context>
<context>
    <name>AppDelegate</name>
    <message>
        <source>Open Files</source>
        <translation>Ouvrir des fichiers</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Open Files…</source>
        <translation>&amp;Ouvrir des fichiers…</translation>
    </message>
    <message>
        <source>Open &amp;Folder…</source>
        <translation>Ouvrir un &amp;dossier…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>&amp;Preferences…</source>
        <translation>&amp;Préférences…</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>Fe&amp;nêtre</translation>
    </message>
    <message>
        <source>&amp;Activity Log</source>
        <translation>Journal d’&amp;activité</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>Nixora &amp;Help</source>
        <translation>&amp;Aide de Nixora</translation>
    </message>
    <message>
        <source>&amp;User Guide</source>
        <translation>&amp;Guide de l’utilisateur</translation>
    </message>
    <message>
        <source>Privacy &amp;Checklist</source>
        <translation>Liste de contrôle de &amp;confidentialité</translation>
    </message>
    <message>
        <source>Check for &amp;Updates…</source>
        <translation>Rechercher des &amp;mises à jour…</translation>
    </message>
    <message>
        <source>&amp;About Nixora</source>
        <translation>À &amp;propos de Nixora</translation>
    </message>
</context>
<context>
    <name>DragDropView</name>
    <message>
        <source>This file is not supported at this time. If you have any questions please contact our support team at </source>
        <translation>Ce fichier n’est pas pris en charge pour le moment. Pour toute question, contactez notre équipe d’assistance à l’adresse </translation>
    </message>
    <message>
        <source>These files are not supported at this time. If you have any questions please contact our support team at </source>
        <translation>Ces fichiers ne sont pas pris en charge pour le moment. Pour toute question, contactez notre équipe d’assistance à l’adresse </translation>
    </message>
    <message>
        <source>Drag and drop files</source>
        <translation>Glissez-déposez des fichiers</translation>
    </message>
    <message>
        <source>Nixora will remove metadata configured in Edit -&gt; Preferences… -&gt; Advanced Settings</source>
        <translation>Nixora supprimera les métadonnées configurées dans Édition -&gt; Préférences… -&gt; Paramètres avancés</translation>
    </message>
    <message>
        <source>Unsupported files</source>
        <translation>Fichiers non pris en charge</translation>
    </message>
    <message>
        <source>Show Activity Log</source>
        <translation>Afficher le journal d’activité</translation>
    </message>
    <message>
        <source>Drop more files to start over</source>
        <translation>Déposez d’autres fichiers pour recommencer</translation>
    </message>
    <message>
        <source>Drop files here</source>
        <translation>Déposez les fichiers ici</translation>
    </message>
    <message>
        <source>Drop images here or press Enter to choose files to clean</source>
        <translation>Déposez des images ici ou appuyez sur Entrée pour choisir les fichiers à nettoyer</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Hint</source>
        <translation>Conseil</translation>
    </message>
</context>
<context>
    <name>DrapDropViewController</name>
    <message>
        <source>%1 files</source>
        <translation>%1 fichiers</translation>
    </message>
    <message>
        <source>%1 file</source>
        <translation>%1 fichier</translation>
    </message>
    <message>
        <source>Securing your files</source>
        <translation>Sécurisation de vos fichiers</translation>
    </message>
    <message>
        <source>Nixora is removing the configured metadata from these files</source>
        <translation>Nixora supprime les métadonnées configurées de ces fichiers</translation>
    </message>
    <message>
        <source>Nixora will remove specified private data from %1</source>
        <translation>Nixora supprimera les données privées indiquées de %1</translation>
    </message>
    <message>
        <source>Nixora is removing the configured metadata from %1</source>
        <translation>Nixora supprime les métadonnées configurées de %1</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Terminé !</translation>
    </message>
    <message>
        <source>Notice:</source>
        <translation>Remarque :</translation>
    </message>
    <message>
        <source>%1 wiped, %2 unmodified</source>
        <translation>%1 nettoyé(s), %2 inchangé(s)</translation>
    </message>
    <message>
        <source>%1 unmodified</source>
        <translation>%1 inchangé(s)</translation>
    </message>
    <message>
        <source>%1 successfully wiped</source>
        <translation>%1 nettoyé(s) avec succès</translation>
    </message>
    <message>
        <source>Cleaned: %1 file(s) | No changes: %2 file(s)</source>
        <translation>Nettoyé(s) : %1 fichier(s) | Inchangé(s) : %2 fichier(s)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Drop more files to start over</source>
        <translation>Déposez d’autres fichiers pour recommencer</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsPane</name>
    <message>
        <source>Output</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <source>Save cleaned files to a custom folder</source>
        <translation>Enregistrer les fichiers nettoyés dans un dossier personnalisé</translation>
    </message>
    <message>
        <source>Cleaned files replace the originals</source>
        <translation>Les fichiers nettoyés remplacent les originaux</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Choisir…</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Backups</source>
        <translation>Sauvegardes</translation>
    </message>
    <message>
        <source>Keep a backup of every original that is cleaned</source>
        <translation>Conserver une sauvegarde de chaque original nettoyé</translation>
    </message>
    <message>
        <source>Show Backups</source>
        <translation>Afficher les sauvegardes</translation>
    </message>
    <message>
        <source>Backups go to this folder</source>
        <translation>Sauvegardes dans ce dossier</translation>
    </message>
    <message>
        <source>No backup folder chosen</source>
        <translation>Aucun dossier de sauvegarde choisi</translation>
    </message>
    <message>
        <source>After Cleaning</source>
        <translation>Après le nettoyage</translation>
    </message>
    <message>
        <source>Show the activity log</source>
        <translation>Afficher le journal d’activité</translation>
    </message>
    <message>
        <source>Quit Nixora</source>
        <translation>Quitter Nixora</translation>
    </message>
    <message>
        <source>Do nothing</source>
        <translation>Ne rien faire</translation>
    </message>
    <message>
        <source>Opening Files</source>
        <translation>Ouverture des fichiers</translation>
    </message>
    <message>
        <source>Clean the files inside dropped folders</source>
        <translation>Nettoyer les fichiers des dossiers déposés</translation>
    </message>
    <message>
        <source>Accept files opened with Nixora</source>
        <translation>Accepter les fichiers ouverts avec Nixora</translation>
    </message>
    <message>
        <source>Custom output Location</source>
        <translation>Emplacement de sortie personnalisé</translation>
    </message>
    <message>
        <source>Custom backup Location</source>
        <translation>Emplacement de sauvegarde personnalisé</translation>
    </message>
    <message>
        <source>Stop Keeping Backups</source>
        <translation>Ne plus conserver de sauvegardes</translation>
    </message>
    <message>
        <source>Originals will no longer be copied before they are cleaned. Backups made so far stay in their folder.</source>
        <translation>Les originaux ne seront plus copiés avant d’être nettoyés. Les sauvegardes déjà faites restent dans leur dossier.</translation>
    </message>
    <message>
        <source>Stop Backups</source>
        <translation>Arrêter les sauvegardes</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>The specified output folder does not exist.</source>
        <translation>Le dossier de sortie indiqué n’existe pas.</translation>
    </message>
    <message>
        <source>The specified backup folder does not exist.</source>
        <translation>Le dossier de sauvegarde indiqué n’existe pas.</translation>
    </message>
</context>
<context>
    <name>GradientCircularProgressView</name>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
</context>
<context>
    <name>LaunchCommand</name>
    <message>
        <source>nixora: the install failed: %1</source>
        <translation>nixora : l’installation a échoué : %1</translation>
    </message>
    <message>
        <source>Nixora %1 is installed in %2.</source>
        <translation>Nixora %1 est installé dans %2.</translation>
    </message>
    <message>
        <source>Add %1 to your PATH to start nixora and nixora-cli by name.</source>
        <translation>Ajoutez %1 à votre PATH pour lancer nixora et nixora-cli par leur nom.</translation>
    </message>
    <message>
        <source>Nixora is not installed for this user; nothing to remove.</source>
        <translation>Nixora n’est pas installé pour cet utilisateur ; rien à supprimer.</translation>
    </message>
    <message>
        <source>nixora: the removal is incomplete: %1</source>
        <translation>nixora : la suppression est incomplète : %1</translation>
    </message>
    <message>
        <source>Nixora has been removed from %1.</source>
        <translation>Nixora a été supprimé de %1.</translation>
    </message>
    <message>
        <source>nixora: HOME does not name a folder.</source>
        <translation>nixora : HOME ne désigne aucun dossier.</translation>
    </message>
</context>
<context>
    <name>LogRowsModel</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Avant</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Après</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>Métadonnées</translation>
    </message>
    <message>
        <source>Properties before cleaning</source>
        <translation>Propriétés avant le nettoyage</translation>
    </message>
    <message>
        <source>Properties after cleaning</source>
        <translation>Propriétés après le nettoyage</translation>
    </message>
</context>
<context>
    <name>LoggingDetailViewController</name>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Files Scanned</source>
        <translation>Fichiers analysés</translation>
    </message>
    <message>
        <source>Files Cleaned</source>
        <translation>Fichiers nettoyés</translation>
    </message>
    <message>
        <source>Cleaned Over Time</source>
        <translation>Nettoyés au total</translation>
    </message>
    <message>
        <source>Show Output File in File Manager</source>
        <translation>Afficher le fichier de sortie dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Show Input File in File Manager</source>
        <translation>Afficher le fichier d’entrée dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Afficher dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Show Backup File in File Manager</source>
        <translation>Afficher la sauvegarde dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>No log selected.</source>
        <translation>Aucun journal sélectionné.</translation>
    </message>
    <message>
        <source>Historical Log %1</source>
        <translation>Journal %1</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>Fichier : %1</translation>
    </message>
    <message>
        <source>Metadata Wiped: %1</source>
        <translation>Métadonnées supprimées : %1</translation>
    </message>
</context>
<context>
    <name>LoggingSettingsPane</name>
    <message>
        <source>Activity Logs</source>
        <translation>Journaux d’activité</translation>
    </message>
    <message>
        <source>Every cleaning run leaves an activity log that lists the files it looked at and the metadata it removed. Older logs are deleted when a run leaves more than the number kept.</source>
        <translation>Chaque nettoyage laisse un journal d’activité qui liste les fichiers examinés et les métadonnées supprimées. Les journaux les plus anciens sont supprimés lorsqu’il y en a plus que le nombre conservé.</translation>
    </message>
    <message>
        <source>Number of logs to keep:</source>
        <translation>Nombre de journaux à conserver :</translation>
    </message>
    <message>
        <source>Delete All Logs…</source>
        <translation>Supprimer tous les journaux…</translation>
    </message>
    <message>
        <source>Remove every activity log now:</source>
        <translation>Supprimer maintenant tous les journaux d’activité :</translation>
    </message>
    <message>
        <source>Delete All Logs</source>
        <translation>Supprimer tous les journaux</translation>
    </message>
    <message>
        <source>Deleted logs are not recoverable. Are you sure you’d like to delete all logs?</source>
        <translation>Les journaux supprimés ne peuvent pas être récupérés. Voulez-vous vraiment supprimer tous les journaux ?</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Tout supprimer</translation>
    </message>
</context>
<context>
    <name>LoggingSidebarViewController</name>
    <message>
        <source>Recent Logs</source>
        <translation>Journaux récents</translation>
    </message>
    <message>
        <source>Historical Log %1</source>
        <translation>Journal %1</translation>
    </message>
    <message>
        <source>Delete log %1</source>
        <translation>Supprimer le journal %1</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the log file %1? This action cannot be undone.</source>
        <translation>Voulez-vous vraiment supprimer le fichier journal %1 ? Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Journaux</translation>
    </message>
</context>
<context>
    <name>LoggingWindowController</name>
    <message>
        <source>Export…</source>
        <translation>Exporter…</translation>
    </message>
    <message>
        <source>Save a copy of the selected log</source>
        <translation>Enregistrer une copie du journal sélectionné</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Delete the selected log</source>
        <translation>Supprimer le journal sélectionné</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Search the logs</source>
        <translation>Rechercher dans les journaux</translation>
    </message>
    <message>
        <source>Search logs</source>
        <translation>Rechercher dans les journaux</translation>
    </message>
</context>
<context>
    <name>MainIconStack</name>
    <message>
        <source>Files over the window</source>
        <translation>Fichiers au-dessus de la fenêtre</translation>
    </message>
    <message>
        <source>Waiting for files</source>
        <translation>En attente de fichiers</translation>
    </message>
    <message>
        <source>Files cleaned</source>
        <translation>Fichiers nettoyés</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Open Files…</source>
        <translation>Ouvrir des fichiers…</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fermer la fenêtre</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Préférences…</translation>
    </message>
    <message>
        <source>Choose files to clean</source>
        <translation>Choisir les fichiers à nettoyer</translation>
    </message>
</context>
<context>
    <name>RSOpenPanel</name>
    <message>
        <source>Open Folder</source>
        <translation>Ouvrir un dossier</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Add files recursively</source>
        <translation>Ajouter les fichiers des sous-dossiers</translation>
    </message>
</context>
<context>
    <name>SettingsDetailViewController</name>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Advanced Settings</source>
        <translation>Paramètres avancés</translation>
    </message>
    <message>
        <source>Logging</source>
        <translation>Journalisation</translation>
    </message>
</context>
<context>
    <name>SettingsSidebarViewController</name>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Advanced Settings</source>
        <translation>Paramètres avancés</translation>
    </message>
    <message>
        <source>Logging</source>
        <translation>Journalisation</translation>
    </message>
    <message>
        <source>Reset to Defaults…</source>
        <translation>Tout réinitialiser…</translation>
    </message>
    <message>
        <source>Reset to Default Settings</source>
        <translation>Rétablir les paramètres par défaut</translation>
    </message>
    <message>
        <source>Are you sure you want to reset to default settings? This action cannot be undone.</source>
        <translation>Voulez-vous vraiment rétablir les paramètres par défaut ? Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Sections</source>
        <translation>Sections</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdater</name>
    <message>
        <source>Nixora has already been updated; restart it to use the new version.</source>
        <translation>Nixora a déjà été mis à jour ; redémarrez-le pour utiliser la nouvelle version.</translation>
    </message>
    <message>
        <source>Failed to check Nixora version.</source>
        <translation>Impossible de vérifier la version de Nixora.</translation>
    </message>
    <message>
        <source>You already have the latest Nixora version.</source>
        <translation>Vous disposez déjà de la dernière version de Nixora.</translation>
    </message>
    <message>
        <source>Nixora v%1 is available. Your system&apos;s package manager installed Nixora; please update it from there.</source>
        <translation>Nixora v%1 est disponible. Nixora a été installé par le gestionnaire de paquets de votre système ; veuillez le mettre à jour depuis celui-ci.</translation>
    </message>
    <message>
        <source>Nixora v%1 is available for installation.</source>
        <translation>Nixora v%1 peut être installé.</translation>
    </message>
    <message>
        <source>Nixora v%1 has been installed.</source>
        <translation>Nixora v%1 a été installé.</translation>
    </message>
</context>
<context>
    <name>StepperControl</name>
    <message>
        <source>More</source>
        <translation>Plus</translation>
    </message>
    <message>
        <source>Fewer</source>
        <translation>Moins</translation>
    </message>
</context>
<context>
    <name>UpdateCheck</name>
    <message>
        <source>The update information is not signed with the Nixora release key.</source>
        <translation>Les informations de mise à jour ne sont pas signées avec la clé de publication de Nixora.</translation>
    </message>
    <message>
        <source>The update server offers Nixora v%1, which is not newer than the running v%2.</source>
        <translation>Le serveur de mise à jour propose Nixora v%1, qui n’est pas plus récent que la v%2 en cours.</translation>
    </message>
</context>
<context>
    <name>UpdateDownload</name>
    <message>
        <source>The update cannot be downloaded.</source>
        <translation>La mise à jour ne peut pas être téléchargée.</translation>
    </message>
    <message>
        <source>The update cannot be saved.</source>
        <translation>La mise à jour ne peut pas être enregistrée.</translation>
    </message>
    <message>
        <source>The update download failed: %1</source>
        <translation>Le téléchargement de la mise à jour a échoué : %1</translation>
    </message>
    <message>
        <source>The update download was cut short.</source>
        <translation>Le téléchargement de la mise à jour a été interrompu.</translation>
    </message>
</context>
<context>
    <name>UpdateInstaller</name>
    <message>
        <source>The update archive cannot be read.</source>
        <translation>L’archive de mise à jour ne peut pas être lue.</translation>
    </message>
    <message>
        <source>The update archive is empty or unreadable.</source>
        <translation>L’archive de mise à jour est vide ou illisible.</translation>
    </message>
    <message>
        <source>The update archive holds a link or special file.</source>
        <translation>L’archive de mise à jour contient un lien ou un fichier spécial.</translation>
    </message>
    <message>
        <source>The update archive holds an unsafe path: %1</source>
        <translation>L’archive de mise à jour contient un chemin dangereux : %1</translation>
    </message>
    <message>
        <source>The update names no usable version.</source>
        <translation>La mise à jour n’indique aucune version utilisable.</translation>
    </message>
    <message>
        <source>Nixora v%1 is not newer than the running v%2.</source>
        <translation>Nixora v%1 n’est pas plus récent que la v%2 en cours.</translation>
    </message>
    <message>
        <source>tar was not found at /usr/bin/tar or /bin/tar.</source>
        <translation>tar est introuvable dans /usr/bin/tar et /bin/tar.</translation>
    </message>
    <message>
        <source>The install folder cannot be written.</source>
        <translation>Le dossier d’installation n’est pas accessible en écriture.</translation>
    </message>
    <message>
        <source>The update archive holds no program.</source>
        <translation>L’archive de mise à jour ne contient aucun programme.</translation>
    </message>
    <message>
        <source>The update archive cannot be unpacked.</source>
        <translation>L’archive de mise à jour ne peut pas être décompressée.</translation>
    </message>
    <message>
        <source>The update archive holds version %1, not the announced %2.</source>
        <translation>L’archive de mise à jour contient la version %1, et non la %2 annoncée.</translation>
    </message>
    <message>
        <source>The new version cannot be put in place.</source>
        <translation>La nouvelle version ne peut pas être mise en place.</translation>
    </message>
    <message>
        <source>The new version cannot be switched to.</source>
        <translation>Impossible de passer à la nouvelle version.</translation>
    </message>
</context>
<context>
    <name>UpdateManifest</name>
    <message>
        <source>The update information is not signed with the Nixora release key.</source>
        <translation>Les informations de mise à jour ne sont pas signées avec la clé de publication de Nixora.</translation>
    </message>
    <message>
        <source>The update information is incomplete.</source>
        <translation>Les informations de mise à jour sont incomplètes.</translation>
    </message>
    <message>
        <source>The update information expired on %1; the update server may be serving an old copy.</source>
        <translation>Les informations de mise à jour ont expiré le %1 ; le serveur de mise à jour fournit peut-être une ancienne copie.</translation>
    </message>
    <message>
        <source>The update archive cannot be read.</source>
        <translation>L’archive de mise à jour ne peut pas être lue.</translation>
    </message>
    <message>
        <source>The update archive is not the one the update information names (its size differs).</source>
        <translation>L’archive de mise à jour n’est pas celle que nomment les informations de mise à jour (sa taille diffère).</translation>
    </message>
    <message>
        <source>The update archive is not the one the update information names (its digest differs).</source>
        <translation>L’archive de mise à jour n’est pas celle que nomment les informations de mise à jour (son empreinte diffère).</translation>
    </message>
</context>
<context>
    <name>UpdatingViewController</name>
    <message>
        <source>Software Update</source>
        <translation>Mise à jour du logiciel</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Nixora</source>
        <translation>Nixora</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Failed to check Nixora version.</source>
        <translation>Impossible de vérifier la version de Nixora.</translation>
    </message>
    <message>
        <source>You already have the latest Nixora version.</source>
        <translation>Vous disposez déjà de la dernière version de Nixora.</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>Mise à jour disponible</translation>
    </message>
    <message>
        <source>Nixora v%1 is available for installation. How would you like to proceed?</source>
        <translation>Nixora v%1 peut être installé. Comment voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Nixora v%1 is available. Your system&apos;s package manager installed Nixora; please update it from there.</source>
        <translation>Nixora v%1 est disponible. Nixora a été installé par le gestionnaire de paquets de votre système ; veuillez le mettre à jour depuis celui-ci.</translation>
    </message>
    <message>
        <source>Update Failed</source>
        <translation>Échec de la mise à jour</translation>
    </message>
    <message>
        <source>Nixora has not been changed.</source>
        <translation>Nixora n’a pas été modifié.</translation>
    </message>
    <message>
        <source>Update Complete</source>
        <translation>Mise à jour terminée</translation>
    </message>
    <message>
        <source>Nixora has been successfully updated. Please reopen it to complete the update.</source>
        <translation>Nixora a bien été mis à jour. Rouvrez-le pour terminer la mise à jour.</translation>
    </message>
    <message>
        <source>Checking ...</source>
        <translation>Vérification…</translation>
    </message>
    <message>
        <source>The update has no download address.</source>
        <translation>La mise à jour n’a pas d’adresse de téléchargement.</translation>
    </message>
    <message>
        <source>Updating ...</source>
        <translation>Mise à jour…</translation>
    </message>
    <message>
        <source>The install folder is gone.</source>
        <translation>Le dossier d’installation a disparu.</translation>
    </message>
    <message>
        <source>Restart Now</source>
        <translation>Redémarrer maintenant</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
</context>
<context>
    <name>UserInstaller</name>
    <message>
        <source>The release holds something that is neither a file nor a folder: %1</source>
        <translation>La publication contient un élément qui n’est ni un fichier ni un dossier : %1</translation>
    </message>
    <message>
        <source>%1 cannot be written.</source>
        <translation>%1 ne peut pas être écrit.</translation>
    </message>
    <message>
        <source>This copy of Nixora is not an unpacked release archive (bin/nixora and share/nixora/Info.plist are missing).</source>
        <translation>Cette copie de Nixora n’est pas une archive de publication décompressée (bin/nixora et share/nixora/Info.plist sont absents).</translation>
    </message>
    <message>
        <source>This is the installed copy already; run --install-user from an unpacked release.</source>
        <translation>Ceci est déjà la copie installée ; lancez --install-user depuis une publication décompressée.</translation>
    </message>
    <message>
        <source>%1 already exists and does not belong to this Nixora install; move it away first.</source>
        <translation>%1 existe déjà et n’appartient pas à cette installation de Nixora ; déplacez-le d’abord.</translation>
    </message>
    <message>
        <source>%1 cannot be created.</source>
        <translation>%1 ne peut pas être créé.</translation>
    </message>
    <message>
        <source>Nixora is not installed for this user (%1 holds no install).</source>
        <translation>Nixora n’est pas installé pour cet utilisateur (%1 ne contient aucune installation).</translation>
    </message>
    <message>
        <source>These could not be removed: %1</source>
        <translation>Ceci n’a pas pu être supprimé : %1</translation>
    </message>
</context>
<context>
    <name>WindowPrompts</name>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Enter new property name</source>
        <translation>Saisir le nom de la nouvelle propriété</translation>
    </message>
</context>
</TS>
