<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutViewController</name>
    <message>
        <source>About Nixora</source>
        <translation>Über Nixora</translation>
    </message>
    <message>
        <source>Nixora icon</source>
        <translation>Nixora-Symbol</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Build</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Removes private metadata from photos and documents before you share them.</source>
        <translation>Entfernt private Metadaten aus Fotos und Dokumenten, bevor Sie sie teilen.</translation>
    </message>
    <message>
        <source>Acknowledgements</source>
        <translation>Danksagungen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>AckViewController</name>
    <message>
        <source>Acknowledgements</source>
        <translation>Danksagungen</translation>
    </message>
</context>
<context>
    <name>AdvancedSettingsPane</name>
    <message>
        <source>Metadata to Remove</source>
        <translation>Zu entfernende Metadaten</translation>
    </message>
    <message>
        <source>Remove all metadata</source>
        <translation>Alle Metadaten entfernen</translation>
    </message>
    <message>
        <source>EXIF, IPTC, XMP, GPS, maker notes and every identifying name.</source>
        <translation>EXIF, IPTC, XMP, GPS, Herstellerangaben und jeder identifizierende Name.</translation>
    </message>
    <message>
        <source>Remove the custom properties</source>
        <translation>Die eigenen Eigenschaften entfernen</translation>
    </message>
    <message>
        <source>Only the property names listed on the right.</source>
        <translation>Nur die rechts aufgeführten Eigenschaften.</translation>
    </message>
    <message>
        <source>Remove GPS data</source>
        <translation>GPS-Daten entfernen</translation>
    </message>
    <message>
        <source>Positions, altitude and direction.</source>
        <translation>Positionen, Höhe und Richtung.</translation>
    </message>
    <message>
        <source>Remove XMP data</source>
        <translation>XMP-Daten entfernen</translation>
    </message>
    <message>
        <source>The XMP packet of images and PDF documents.</source>
        <translation>Das XMP-Paket von Bildern und PDF-Dokumenten.</translation>
    </message>
    <message>
        <source>Remove colour profiles</source>
        <translation>Farbprofile entfernen</translation>
    </message>
    <message>
        <source>Colours may look different in other programs.</source>
        <translation>Farben können in anderen Programmen anders aussehen.</translation>
    </message>
    <message>
        <source>Custom Properties</source>
        <translation>Eigene Eigenschaften</translation>
    </message>
    <message>
        <source>Add…</source>
        <translation>Hinzufügen…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Reset…</source>
        <translation>Zurücksetzen…</translation>
    </message>
    <message>
        <source>Software Updates</source>
        <translation>Software-Updates</translation>
    </message>
    <message>
        <source>Check and notify me</source>
        <translation>Prüfen und melden</translation>
    </message>
    <message>
        <source>Download and install automatically</source>
        <translation>Automatisch installieren</translation>
    </message>
    <message>
        <source>Don&apos;t check</source>
        <translation>Nicht prüfen</translation>
    </message>
    <message>
        <source>Duplicate Property</source>
        <translation>Doppelte Eigenschaft</translation>
    </message>
    <message>
        <source>The property &apos;%1&apos; already exists in your list.</source>
        <translation>Die Eigenschaft „%1“ ist bereits in Ihrer Liste.</translation>
    </message>
    <message>
        <source>Reset Custom Properties</source>
        <translation>Eigene Eigenschaften zurücksetzen</translation>
    </message>
    <message>
        <source>Are you sure you want to reset the customn properties to default settings? This action cannot be undone.</source>
        <translation>Möchten Sie die eigenen Eigenschaften wirklich auf die Standardwerte zurücksetzen? Dies kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
</context>
<context>
    <name>AppDelegate</name>
    <message>
        <source>Open Files</source>
        <translation>Dateien öffnen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Open Files…</source>
        <translation>&amp;Dateien öffnen…</translation>
    </message>
    <message>
        <source>Open &amp;Folder…</source>
        <translation>&amp;Ordner öffnen…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Preferences…</source>
        <translation>&amp;Einstellungen…</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Activity Log</source>
        <translation>&amp;Aktivitätsprotokoll</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Nixora &amp;Help</source>
        <translation>Nixora-&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;User Guide</source>
        <translation>&amp;Benutzerhandbuch</translation>
    </message>
    <message>
        <source>Privacy &amp;Checklist</source>
        <translation>&amp;Datenschutz-Checkliste</translation>
    </message>
    <message>
        <source>Check for &amp;Updates…</source>
        <translation>Nach &amp;Updates suchen…</translation>
    </message>
    <message>
        <source>&amp;About Nixora</source>
        <translation>&amp;Über Nixora</translation>
    </message>
</context>
<context>
    <name>DragDropView</name>
    <message>
        <source>This file is not supported at this time. If you have any questions please contact our support team at </source>
        <translation>Diese Datei wird derzeit nicht unterstützt. Bei Fragen wenden Sie sich bitte an unser Support-Team unter </translation>
    </message>
    <message>
        <source>These files are not supported at this time. If you have any questions please contact our support team at </source>
        <translation>Diese Dateien werden derzeit nicht unterstützt. Bei Fragen wenden Sie sich bitte an unser Support-Team unter </translation>
    </message>
    <message>
        <source>Drag and drop files</source>
        <translation>Dateien hierher ziehen</translation>
    </message>
    <message>
        <source>Nixora will remove metadata configured in Edit -&gt; Preferences… -&gt; Advanced Settings</source>
        <translation>Nixora entfernt die Metadaten, die unter Bearbeiten -&gt; Einstellungen… -&gt; Erweitert festgelegt sind</translation>
    </message>
    <message>
        <source>Unsupported files</source>
        <translation>Nicht unterstützte Dateien</translation>
    </message>
    <message>
        <source>Show Activity Log</source>
        <translation>Aktivitätsprotokoll anzeigen</translation>
    </message>
    <message>
        <source>Drop more files to start over</source>
        <translation>Weitere Dateien ablegen, um neu zu beginnen</translation>
    </message>
    <message>
        <source>Drop files here</source>
        <translation>Dateien hier ablegen</translation>
    </message>
    <message>
        <source>Drop images here or press Enter to choose files to clean</source>
        <translation>Bilder hier ablegen oder die Eingabetaste drücken, um Dateien zum Bereinigen auszuwählen</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Hint</source>
        <translation>Hinweis</translation>
    </message>
</context>
<context>
    <name>DrapDropViewController</name>
    <message>
        <source>%1 files</source>
        <translation>%1 Dateien</translation>
    </message>
    <message>
        <source>%1 file</source>
        <translation>%1 Datei</translation>
    </message>
    <message>
        <source>Securing your files</source>
        <translation>Ihre Dateien werden geschützt</translation>
    </message>
    <message>
        <source>Nixora is removing the configured metadata from these files</source>
        <translation>Nixora entfernt die festgelegten Metadaten aus diesen Dateien</translation>
    </message>
    <message>
        <source>Nixora will remove specified private data from %1</source>
        <translation>Nixora entfernt die festgelegten privaten Daten aus %1</translation>
    </message>
    <message>
        <source>Nixora is removing the configured metadata from %1</source>
        <translation>Nixora entfernt die festgelegten Metadaten aus %1</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Erfolgreich!</translation>
    </message>
    <message>
        <source>Notice:</source>
        <translation>Hinweis:</translation>
    </message>
    <message>
        <source>%1 wiped, %2 unmodified</source>
        <translation>%1 bereinigt, %2 unverändert</translation>
    </message>
    <message>
        <source>%1 unmodified</source>
        <translation>%1 unverändert</translation>
    </message>
    <message>
        <source>%1 successfully wiped</source>
        <translation>%1 erfolgreich bereinigt</translation>
    </message>
    <message>
        <source>Cleaned: %1 file(s) | No changes: %2 file(s)</source>
        <translation>Bereinigt: %1 Datei(en) | Unverändert: %2 Datei(en)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Drop more files to start over</source>
        <translation>Weitere Dateien ablegen, um neu zu beginnen</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsPane</name>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Save cleaned files to a custom folder</source>
        <translation>Bereinigte Dateien in einem eigenen Ordner speichern</translation>
    </message>
    <message>
        <source>Cleaned files replace the originals</source>
        <translation>Bereinigte Dateien ersetzen die Originale</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Auswählen…</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Zeigen</translation>
    </message>
    <message>
        <source>Backups</source>
        <translation>Sicherungskopien</translation>
    </message>
    <message>
        <source>Keep a backup of every original that is cleaned</source>
        <translation>Von jedem bereinigten Original eine Sicherungskopie behalten</translation>
    </message>
    <message>
        <source>Show Backups</source>
        <translation>Sicherungskopien zeigen</translation>
    </message>
    <message>
        <source>Backups go to this folder</source>
        <translation>Sicherungskopien in diesen Ordner</translation>
    </message>
    <message>
        <source>No backup folder chosen</source>
        <translation>Kein Ordner für Sicherungskopien gewählt</translation>
    </message>
    <message>
        <source>After Cleaning</source>
        <translation>Nach dem Bereinigen</translation>
    </message>
    <message>
        <source>Show the activity log</source>
        <translation>Das Aktivitätsprotokoll anzeigen</translation>
    </message>
    <message>
        <source>Quit Nixora</source>
        <translation>Nixora beenden</translation>
    </message>
    <message>
        <source>Do nothing</source>
        <translation>Nichts tun</translation>
    </message>
    <message>
        <source>Opening Files</source>
        <translation>Dateien öffnen</translation>
    </message>
    <message>
        <source>Clean the files inside dropped folders</source>
        <translation>Dateien in abgelegten Ordnern bereinigen</translation>
    </message>
    <message>
        <source>Accept files opened with Nixora</source>
        <translation>Mit Nixora geöffnete Dateien annehmen</translation>
    </message>
    <message>
        <source>Custom output Location</source>
        <translation>Eigener Ausgabeort</translation>
    </message>
    <message>
        <source>Custom backup Location</source>
        <translation>Eigener Ort für Sicherungskopien</translation>
    </message>
    <message>
        <source>Stop Keeping Backups</source>
        <translation>Keine Sicherungskopien mehr</translation>
    </message>
    <message>
        <source>Originals will no longer be copied before they are cleaned. Backups made so far stay in their folder.</source>
        <translation>Originale werden vor dem Bereinigen nicht mehr kopiert. Bisherige Sicherungskopien bleiben in ihrem Ordner.</translation>
    </message>
    <message>
        <source>Stop Backups</source>
        <translation>Sicherungen beenden</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The specified output folder does not exist.</source>
        <translation>Der angegebene Ausgabeordner existiert nicht.</translation>
    </message>
    <message>
        <source>The specified backup folder does not exist.</source>
        <translation>Der angegebene Ordner für Sicherungskopien existiert nicht.</translation>
    </message>
</context>
<context>
    <name>GradientCircularProgressView</name>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
</context>
<context>
    <name>LaunchCommand</name>
    <message>
        <source>nixora: the install failed: %1</source>
        <translation>nixora: die Installation ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Nixora %1 is installed in %2.</source>
        <translation>Nixora %1 ist in %2 installiert.</translation>
    </message>
    <message>
        <source>Add %1 to your PATH to start nixora and nixora-cli by name.</source>
        <translation>Fügen Sie %1 zu Ihrem PATH hinzu, um nixora und nixora-cli über ihren Namen zu starten.</translation>
    </message>
    <message>
        <source>Nixora is not installed for this user; nothing to remove.</source>
        <translation>Nixora ist für diesen Benutzer nicht installiert; es gibt nichts zu entfernen.</translation>
    </message>
    <message>
        <source>nixora: the removal is incomplete: %1</source>
        <translation>nixora: das Entfernen ist unvollständig: %1</translation>
    </message>
    <message>
        <source>Nixora has been removed from %1.</source>
        <translation>Nixora wurde aus %1 entfernt.</translation>
    </message>
    <message>
        <source>nixora: HOME does not name a folder.</source>
        <translation>nixora: HOME nennt keinen Ordner.</translation>
    </message>
</context>
<context>
    <name>LogRowsModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Vorher</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Nachher</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>Metadaten</translation>
    </message>
    <message>
        <source>Properties before cleaning</source>
        <translation>Eigenschaften vor dem Bereinigen</translation>
    </message>
    <message>
        <source>Properties after cleaning</source>
        <translation>Eigenschaften nach dem Bereinigen</translation>
    </message>
</context>
<context>
    <name>LoggingDetailViewController</name>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Files Scanned</source>
        <translation>Geprüfte Dateien</translation>
    </message>
    <message>
        <source>Files Cleaned</source>
        <translation>Bereinigte Dateien</translation>
    </message>
    <message>
        <source>Cleaned Over Time</source>
        <translation>Insgesamt bereinigt</translation>
    </message>
    <message>
        <source>Show Output File in File Manager</source>
        <translation>Ausgabedatei in der Dateiverwaltung zeigen</translation>
    </message>
    <message>
        <source>Show Input File in File Manager</source>
        <translation>Eingabedatei in der Dateiverwaltung zeigen</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>In der Dateiverwaltung zeigen</translation>
    </message>
    <message>
        <source>Show Backup File in File Manager</source>
        <translation>Sicherungskopie in der Dateiverwaltung zeigen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>No log selected.</source>
        <translation>Kein Protokoll ausgewählt.</translation>
    </message>
    <message>
        <source>Historical Log %1</source>
        <translation>Protokoll %1</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>Datei: %1</translation>
    </message>
    <message>
        <source>Metadata Wiped: %1</source>
        <translation>Entfernte Metadaten: %1</translation>
    </message>
</context>
<context>
    <name>LoggingSettingsPane</name>
    <message>
        <source>Activity Logs</source>
        <translation>Aktivitätsprotokolle</translation>
    </message>
    <message>
        <source>Every cleaning run leaves an activity log that lists the files it looked at and the metadata it removed. Older logs are deleted when a run leaves more than the number kept.</source>
        <translation>Jeder Bereinigungsvorgang hinterlässt ein Aktivitätsprotokoll mit den geprüften Dateien und den entfernten Metadaten. Ältere Protokolle werden gelöscht, sobald mehr als die eingestellte Anzahl vorhanden ist.</translation>
    </message>
    <message>
        <source>Number of logs to keep:</source>
        <translation>Anzahl aufzubewahrender Protokolle:</translation>
    </message>
    <message>
        <source>Delete All Logs…</source>
        <translation>Alle Protokolle löschen…</translation>
    </message>
    <message>
        <source>Remove every activity log now:</source>
        <translation>Alle Aktivitätsprotokolle jetzt entfernen:</translation>
    </message>
    <message>
        <source>Delete All Logs</source>
        <translation>Alle Protokolle löschen</translation>
    </message>
    <message>
        <source>Deleted logs are not recoverable. Are you sure you’d like to delete all logs?</source>
        <translation>Gelöschte Protokolle können nicht wiederhergestellt werden. Möchten Sie wirklich alle Protokolle löschen?</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Alle löschen</translation>
    </message>
</context>
<context>
    <name>LoggingSidebarViewController</name>
    <message>
        <source>Recent Logs</source>
        <translation>Letzte Protokolle</translation>
    </message>
    <message>
        <source>Historical Log %1</source>
        <translation>Protokoll %1</translation>
    </message>
    <message>
        <source>Delete log %1</source>
        <translation>Protokoll %1 löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the log file %1? This action cannot be undone.</source>
        <translation>Möchten Sie die Protokolldatei %1 wirklich löschen? Dies kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Protokolle</translation>
    </message>
</context>
<context>
    <name>LoggingWindowController</name>
    <message>
        <source>Export…</source>
        <translation>Exportieren…</translation>
    </message>
    <message>
        <source>Save a copy of the selected log</source>
        <translation>Eine Kopie des ausgewählten Protokolls speichern</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete the selected log</source>
        <translation>Das ausgewählte Protokoll löschen</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Search the logs</source>
        <translation>Protokolle durchsuchen</translation>
    </message>
    <message>
        <source>Search logs</source>
        <translation>Protokolle durchsuchen</translation>
    </message>
</context>
<context>
    <name>MainIconStack</name>
    <message>
        <source>Files over the window</source>
        <translation>Dateien über dem Fenster</translation>
    </message>
    <message>
        <source>Waiting for files</source>
        <translation>Warten auf Dateien</translation>
    </message>
    <message>
        <source>Files cleaned</source>
        <translation>Dateien bereinigt</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Open Files…</source>
        <translation>Dateien öffnen…</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fenster schließen</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Einstellungen…</translation>
    </message>
    <message>
        <source>Choose files to clean</source>
        <translation>Dateien zum Bereinigen auswählen</translation>
    </message>
</context>
<context>
    <name>RSOpenPanel</name>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Add files recursively</source>
        <translation>Dateien aus Unterordnern hinzufügen</translation>
    </message>
</context>
<context>
    <name>SettingsDetailViewController</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Advanced Settings</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Logging</source>
        <translation>Protokollierung</translation>
    </message>
</context>
<context>
    <name>SettingsSidebarViewController</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Advanced Settings</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Logging</source>
        <translation>Protokollierung</translation>
    </message>
    <message>
        <source>Reset to Defaults…</source>
        <translation>Auf Standard zurücksetzen…</translation>
    </message>
    <message>
        <source>Reset to Default Settings</source>
        <translation>Auf Standardeinstellungen zurücksetzen</translation>
    </message>
    <message>
        <source>Are you sure you want to reset to default settings? This action cannot be undone.</source>
        <translation>Möchten Sie wirklich alle Einstellungen auf die Standardwerte zurücksetzen? Dies kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Sections</source>
        <translation>Bereiche</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdater</name>
    <message>
        <source>Nixora has already been updated; restart it to use the new version.</source>
        <translation>Nixora wurde bereits aktualisiert; starten Sie es neu, um die neue Version zu verwenden.</translation>
    </message>
    <message>
        <source>Failed to check Nixora version.</source>
        <translation>Die Nixora-Version konnte nicht geprüft werden.</translation>
    </message>
    <message>
        <source>You already have the latest Nixora version.</source>
        <translation>Sie haben bereits die neueste Nixora-Version.</translation>
    </message>
    <message>
        <source>Nixora v%1 is available. Your system&apos;s package manager installed Nixora; please update it from there.</source>
        <translation>Nixora v%1 ist verfügbar. Nixora wurde über die Paketverwaltung Ihres Systems installiert; bitte aktualisieren Sie es dort.</translation>
    </message>
    <message>
        <source>Nixora v%1 is available for installation.</source>
        <translation>Nixora v%1 kann installiert werden.</translation>
    </message>
    <message>
        <source>Nixora v%1 has been installed.</source>
        <translation>Nixora v%1 wurde installiert.</translation>
    </message>
</context>
<context>
    <name>StepperControl</name>
    <message>
        <source>More</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>Fewer</source>
        <translation>Weniger</translation>
    </message>
</context>
<context>
    <name>UpdateCheck</name>
    <message>
        <source>The update information is not signed with the Nixora release key.</source>
        <translation>Die Update-Informationen sind nicht mit dem Nixora-Veröffentlichungsschlüssel signiert.</translation>
    </message>
    <message>
        <source>The update server offers Nixora v%1, which is not newer than the running v%2.</source>
        <translation>Der Update-Server bietet Nixora v%1 an, das nicht neuer ist als die laufende v%2.</translation>
    </message>
</context>
<context>
    <name>UpdateDownload</name>
    <message>
        <source>The update cannot be downloaded.</source>
        <translation>Das Update kann nicht heruntergeladen werden.</translation>
    </message>
    <message>
        <source>The update cannot be saved.</source>
        <translation>Das Update kann nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The update download failed: %1</source>
        <translation>Das Herunterladen des Updates ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The update download was cut short.</source>
        <translation>Das Herunterladen des Updates wurde abgebrochen.</translation>
    </message>
</context>
<context>
    <name>UpdateInstaller</name>
    <message>
        <source>The update archive cannot be read.</source>
        <translation>Das Update-Archiv kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The update archive is empty or unreadable.</source>
        <translation>Das Update-Archiv ist leer oder unlesbar.</translation>
    </message>
    <message>
        <source>The update archive holds a link or special file.</source>
        <translation>Das Update-Archiv enthält eine Verknüpfung oder Spezialdatei.</translation>
    </message>
    <message>
        <source>The update archive holds an unsafe path: %1</source>
        <translation>Das Update-Archiv enthält einen unsicheren Pfad: %1</translation>
    </message>
    <message>
        <source>The update names no usable version.</source>
        <translation>Das Update nennt keine verwendbare Version.</translation>
    </message>
    <message>
        <source>Nixora v%1 is not newer than the running v%2.</source>
        <translation>Nixora v%1 ist nicht neuer als die laufende v%2.</translation>
    </message>
    <message>
        <source>tar was not found at /usr/bin/tar or /bin/tar.</source>
        <translation>tar wurde weder unter /usr/bin/tar noch unter /bin/tar gefunden.</translation>
    </message>
    <message>
        <source>The install folder cannot be written.</source>
        <translation>Der Installationsordner kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The update archive holds no program.</source>
        <translation>Das Update-Archiv enthält kein Programm.</translation>
    </message>
    <message>
        <source>The update archive cannot be unpacked.</source>
        <translation>Das Update-Archiv kann nicht entpackt werden.</translation>
    </message>
    <message>
        <source>The update archive holds version %1, not the announced %2.</source>
        <translation>Das Update-Archiv enthält Version %1, nicht die angekündigte %2.</translation>
    </message>
    <message>
        <source>The new version cannot be put in place.</source>
        <translation>Die neue Version kann nicht an ihren Platz gebracht werden.</translation>
    </message>
    <message>
        <source>The new version cannot be switched to.</source>
        <translation>Auf die neue Version kann nicht umgeschaltet werden.</translation>
    </message>
</context>
<context>
    <name>UpdateManifest</name>
    <message>
        <source>The update information is not signed with the Nixora release key.</source>
        <translation>Die Update-Informationen sind nicht mit dem Nixora-Veröffentlichungsschlüssel signiert.</translation>
    </message>
    <message>
        <source>The update information is incomplete.</source>
        <translation>Die Update-Informationen sind unvollständig.</translation>
    </message>
    <message>
        <source>The update information expired on %1; the update server may be serving an old copy.</source>
        <translation>Die Update-Informationen sind am %1 abgelaufen; der Update-Server liefert womöglich eine alte Kopie.</translation>
    </message>
    <message>
        <source>The update archive cannot be read.</source>
        <translation>Das Update-Archiv kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The update archive is not the one the update information names (its size differs).</source>
        <translation>Das Update-Archiv ist nicht das in den Update-Informationen genannte (die Größe weicht ab).</translation>
    </message>
    <message>
        <source>The update archive is not the one the update information names (its digest differs).</source>
        <translation>Das Update-Archiv ist nicht das in den Update-Informationen genannte (die Prüfsumme weicht ab).</translation>
    </message>
</context>
<context>
    <name>UpdatingViewController</name>
    <message>
        <source>Software Update</source>
        <translation>Software-Update</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Nixora</source>
        <translation>Nixora</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Failed to check Nixora version.</source>
        <translation>Die Nixora-Version konnte nicht geprüft werden.</translation>
    </message>
    <message>
        <source>You already have the latest Nixora version.</source>
        <translation>Sie haben bereits die neueste Nixora-Version.</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>Nixora v%1 is available for installation. How would you like to proceed?</source>
        <translation>Nixora v%1 kann installiert werden. Wie möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Nixora v%1 is available. Your system&apos;s package manager installed Nixora; please update it from there.</source>
        <translation>Nixora v%1 ist verfügbar. Nixora wurde über die Paketverwaltung Ihres Systems installiert; bitte aktualisieren Sie es dort.</translation>
    </message>
    <message>
        <source>Update Failed</source>
        <translation>Update fehlgeschlagen</translation>
    </message>
    <message>
        <source>Nixora has not been changed.</source>
        <translation>Nixora wurde nicht verändert.</translation>
    </message>
    <message>
        <source>Update Complete</source>
        <translation>Update abgeschlossen</translation>
    </message>
    <message>
        <source>Nixora has been successfully updated. Please reopen it to complete the update.</source>
        <translation>Nixora wurde erfolgreich aktualisiert. Bitte öffnen Sie es erneut, um das Update abzuschließen.</translation>
    </message>
    <message>
        <source>Checking ...</source>
        <translation>Wird geprüft …</translation>
    </message>
    <message>
        <source>The update has no download address.</source>
        <translation>Das Update hat keine Download-Adresse.</translation>
    </message>
    <message>
        <source>Updating ...</source>
        <translation>Wird aktualisiert …</translation>
    </message>
    <message>
        <source>The install folder is gone.</source>
        <translation>Der Installationsordner ist nicht mehr vorhanden.</translation>
    </message>
    <message>
        <source>Restart Now</source>
        <translation>Jetzt neu starten</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
</context>
<context>
    <name>UserInstaller</name>
    <message>
        <source>The release holds something that is neither a file nor a folder: %1</source>
        <translation>Die Veröffentlichung enthält etwas, das weder Datei noch Ordner ist: %1</translation>
    </message>
    <message>
        <source>%1 cannot be written.</source>
        <translation>%1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>This copy of Nixora is not an unpacked release archive (bin/nixora and share/nixora/Info.plist are missing).</source>
        <translation>Diese Nixora-Kopie ist kein entpacktes Veröffentlichungsarchiv (bin/nixora und share/nixora/Info.plist fehlen).</translation>
    </message>
    <message>
        <source>This is the installed copy already; run --install-user from an unpacked release.</source>
        <translation>Dies ist bereits die installierte Kopie; führen Sie --install-user aus einer entpackten Veröffentlichung aus.</translation>
    </message>
    <message>
        <source>%1 already exists and does not belong to this Nixora install; move it away first.</source>
        <translation>%1 existiert bereits und gehört nicht zu dieser Nixora-Installation; verschieben Sie es zuerst.</translation>
    </message>
    <message>
        <source>%1 cannot be created.</source>
        <translation>%1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Nixora is not installed for this user (%1 holds no install).</source>
        <translation>Nixora ist für diesen Benutzer nicht installiert (%1 enthält keine Installation).</translation>
    </message>
    <message>
        <source>These could not be removed: %1</source>
        <translation>Folgendes konnte nicht entfernt werden: %1</translation>
    </message>
</context>
<context>
    <name>WindowPrompts</name>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Enter new property name</source>
        <translation>Neuen Eigenschaftsnamen eingeben</translation>
    </message>
</context>
</TS>
