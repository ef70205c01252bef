#pragma once

#include "updates/UpdateCheck.h"
#include "updates/UpdateConfig.h"
#include "updates/UpdateInstaller.h"

#include <QDialog>

#include <functional>

class QLabel;
class QMessageBox;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class UpdateDownload;

// The updater window: asks the feed for the latest version, offers it,
// downloads it with a progress bar and installs it into the user's own
// install (or, for an install the package manager owns, only tells).
class UpdatingViewController : public QDialog
{
    Q_OBJECT

public:
    enum class Alert
    {
        Failed,
        UpToDate,
        Offer,
        OfferPackageManager,
        InstallFailed,
        Installed,
    };
    // Shows the alert and answers whether its default button ("Update", "OK", "Restart Now") was chosen.
    using AlertPresenter = std::function<bool(Alert alert, const QString& detail)>;

    explicit UpdatingViewController(const UpdateConfig& config, QWidget* parent = nullptr);
    ~UpdatingViewController() override;

    void setAlertPresenter(AlertPresenter presenter) { m_presentAlert = std::move(presenter); }
    // The alert as the default presenter shows it (unshown, owned by the caller).
    static QMessageBox* makeAlert(Alert alert, const QString& detail, QWidget* parent);
    static QIcon applicationIcon();

    QProgressBar* progressView() const { return m_progressView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    void startVersionCheck();
    // The window's downloading look, for a view of it without a download.
    void showDownloading(float fraction, const QString& version);

Q_SIGNALS:
    void installed(const QString& folder);
    // "Restart Now" after an install: the program in the install's current link is to replace this one.
    void restartRequested(const UpdateInstaller::UserInstall& install);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void handleVersionResponse(const UpdateCheck::Result& result);
    void offerUpdate(const UpdateCheck::Result& result);
    void startDownload(const UpdateCheck::Result& result);
    void installDownloadedArchive(const UpdateCheck::Result& result);
    bool alert(Alert kind, const QString& detail = QString());
    void stop();

    UpdateConfig m_config;
    AlertPresenter m_presentAlert;
    QNetworkAccessManager* m_network;
    UpdateCheck* m_check = nullptr;
    UpdateDownload* m_updatingSession = nullptr;
    QLabel* m_progressImageView;
    QLabel* m_titleLabel;
    QProgressBar* m_progressView;
    QPushButton* m_cancelButton;
    bool m_started = false;
};
