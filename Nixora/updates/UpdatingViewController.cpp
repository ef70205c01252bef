/*
 * Runs one update from a dialog. The first show starts an UpdateCheck against the configured feed,
 * and its outcome decides which alert appears. An accepted offer leads to an UpdateDownload whose
 * progress drives the bar, and then to UpdateInstaller::install into the user's own install.
 * Alerts go through a replaceable presenter, so the flow can run without real message boxes. The
 * window hides itself before most alerts, and every path ends in close(), whose closeEvent
 * detaches and aborts any check or download still running.
 */
#include "updates/UpdatingViewController.h"

#include "diagnostics/Logger.h"
#include "updates/UpdateDownload.h"
#include "updates/UpdateInstaller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The bar's resolution while downloading: a fraction of 0.25 shows as 250 of 1000.
constexpr int kProgressSteps = 1000;

Logger& logger()
{
    static Logger instance(QStringLiteral("UpdatingViewController"));
    return instance;
}

} // namespace

// Outside the anonymous namespace: the macro declares the resource's initialiser in this scope.
static void initResources()
{
    // The static local runs the resource registration once, however often applicationIcon() is
    // called.
    static const bool done = [] {
        Q_INIT_RESOURCE(app);
        return true;
    }();
    Q_UNUSED(done);
}

QIcon UpdatingViewController::applicationIcon()
{
    initResources();
    const QIcon icon = QApplication::windowIcon();
    // An icon with no available sizes draws nothing at 64 pixels, so only one with sizes is used;
    // otherwise the bundled SVG is.
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        return icon;
    return QIcon(QStringLiteral(":/app/NixoraIcon.svg"));
}

UpdatingViewController::UpdatingViewController(const UpdateConfig& config, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_config(config)
    , m_network(new QNetworkAccessManager(this))
{
    setWindowTitle(tr("Software Update"));
    setObjectName(QStringLiteral("updatingWindow"));
    // The default presenter parents the box to this window only while it is visible; the handlers
    // hide the window first, so most boxes sit over the parent. The box is modal for the whole
    // application and deleted when exec() returns. Only Ok or Yes count as the default choice, so
    // Cancel, Close or Escape answer false.
    m_presentAlert = [this](Alert kind, const QString& detail) {
        std::unique_ptr<QMessageBox> box(makeAlert(kind, detail, isVisible() ? this : parentWidget()));
        box->setWindowModality(Qt::ApplicationModal);
        const int answer = box->exec();
        return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
    };

    m_progressImageView = new QLabel(this);
    m_progressImageView->setPixmap(applicationIcon().pixmap(64, 64));
    m_progressImageView->setFixedSize(64, 64);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setMinimumWidth(260);
    m_progressView = new QProgressBar(this);
    m_progressView->setTextVisible(false);
    // Starts at zero of kProgressSteps; startVersionCheck swaps this for a busy bar until the
    // response arrives.
    m_progressView->setRange(0, kProgressSteps);
    m_progressView->setValue(0);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Cancel goes through close(), so closeEvent stops any running check or download.
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::close);

    auto* text = new QVBoxLayout;
    text->addStretch();
    text->addWidget(m_titleLabel);
    text->addSpacing(6);
    text->addWidget(m_progressView);
    text->addStretch();
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(m_progressImageView, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(14);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The width is at least 380 and the height is what the layout needs; the size then stays
    // fixed.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

UpdatingViewController::~UpdatingViewController()
{
    // A window destroyed without being closed must still detach from its check and its download.
    stop();
}

QMessageBox* UpdatingViewController::makeAlert(Alert kind, const QString& detail, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    box->setIconPixmap(applicationIcon().pixmap(64, 64));
    box->setWindowTitle(tr("Nixora"));
    // Each kind sets its own text and buttons, and the buttons decide what the presenter reports.
    // Installed, for example, renames Ok to "Restart Now" and Close to "Later", so only a restart
    // answers true.
    switch (kind) {
    case Alert::Failed:
        box->setText(tr("Error"));
        box->setInformativeText(detail.isEmpty() ? tr("Failed to check Nixora version.")
                                                 : tr("Failed to check Nixora version.") + QLatin1Char('\n') + detail);
        box->setStandardButtons(QMessageBox::Cancel);
        break;
    case Alert::UpToDate:
        box->setText(tr("Nixora"));
        box->setInformativeText(tr("You already have the latest Nixora version."));
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case Alert::Offer:
        box->setText(tr("Update Available"));
        box->setInformativeText(
            tr("Nixora v%1 is available for installation. How would you like to proceed?").arg(detail));
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box->button(QMessageBox::Ok)->setText(tr("Update"));
        box->setDefaultButton(QMessageBox::Ok);
        break;
    case Alert::OfferPackageManager:
        box->setText(tr("Update Available"));
        box->setInformativeText(tr("Nixora v%1 is available. Your system's package manager installed Nixora; "
                                   "please update it from there.")
                                    .arg(detail));
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case Alert::InstallFailed:
        box->setText(tr("Update Failed"));
        box->setInformativeText(detail + QLatin1Char('\n') + tr("Nixora has not been changed."));
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case Alert::Installed:
        box->setWindowTitle(tr("Update Complete"));
        box->setText(tr("Update Complete"));
        box->setInformativeText(tr("Nixora has been successfully updated. Please reopen it to complete the update."));
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Close);
        box->button(QMessageBox::Ok)->setText(tr("Restart Now"));
        box->button(QMessageBox::Close)->setText(tr("Later"));
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Close);
        break;
    }
    // Versions and reasons come from the feed: never let them render as markup or links.
    box->setTextFormat(Qt::PlainText);
    // The labels are looked up after the texts are set, so every label of the box, the informative
    // text included, is switched to plain text with link opening turned off.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
    // QMessageBox wraps its text at a narrow width; a spacer gives the sentences room.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(380, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    return box;
}

bool UpdatingViewController::alert(Alert kind, const QString& detail)
{
    // With no presenter every alert answers false, which the flow reads as a declined offer or a
    // declined restart.
    return m_presentAlert ? m_presentAlert(kind, detail) : false;
}

void UpdatingViewController::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // offerUpdate() shows the window a second time; the flag keeps that show from starting another
    // check.
    if (!m_started) {
        m_started = true;
        startVersionCheck();
    }
}

void UpdatingViewController::closeEvent(QCloseEvent* event)
{
    stop();
    QDialog::closeEvent(event);
}

void UpdatingViewController::stop()
{
    if (m_check) {
        // Disconnecting first keeps any signal the abort may raise from reaching the handlers of a
        // window that is closing.
        m_check->disconnect(this);
        m_check->abort();
    }
    if (m_updatingSession) {
        m_updatingSession->disconnect(this);
        m_updatingSession->abort();
    }
}

void UpdatingViewController::startVersionCheck()
{
    m_started = true;
    // A range of 0 to 0 makes the bar a busy indicator while the feed is fetched.
    m_progressView->setRange(0, 0);
    m_titleLabel->setText(tr("Checking ..."));
    m_check = new UpdateCheck(m_network, this);
    connect(m_check, &UpdateCheck::finished, this, &UpdatingViewController::handleVersionResponse);
    m_check->start(m_config.feedUrl, m_config.runningVersion, m_config.publicKey);
}

void UpdatingViewController::handleVersionResponse(const UpdateCheck::Result& result)
{
    m_progressView->setRange(0, kProgressSteps);
    m_progressView->setValue(0);
    m_titleLabel->clear();
    // Hidden before the alert, so the default presenter parents the box to the parent window
    // instead of this one.
    hide();
    switch (result.outcome) {
    case UpdateCheck::Outcome::Failed:
        alert(Alert::Failed);
        close();
        return;
    case UpdateCheck::Outcome::NotAnObject:
        // Nothing to tell: a broken feed is the server's fault, and the window goes quietly.
        close();
        return;
    case UpdateCheck::Outcome::Refused:
        logger().error(QStringLiteral("-> Update refused: ") + result.reason);
        alert(Alert::Failed, result.reason);
        close();
        return;
    case UpdateCheck::Outcome::UpToDate:
        if (!result.reason.isEmpty())
            logger().info(QStringLiteral("-> ") + result.reason);
        alert(Alert::UpToDate);
        close();
        return;
    case UpdateCheck::Outcome::Newer:
        offerUpdate(result);
        return;
    }
}

void UpdatingViewController::offerUpdate(const UpdateCheck::Result& result)
{
    // Checked before the offer: an install the user does not own only gets the package manager
    // notice, and nothing is downloaded.
    if (!UpdateInstaller::userInstallFor(m_config.executablePath)) {
        alert(Alert::OfferPackageManager, result.version);
        close();
        return;
    }
    if (!alert(Alert::Offer, result.version)) {
        close();
        return;
    }
    // The address is checked only after the user accepts; a missing or relative URL ends the flow
    // with InstallFailed instead of starting a download.
    if (!result.url.isValid() || result.url.isRelative()) {
        alert(Alert::InstallFailed, tr("The update has no download address."));
        close();
        return;
    }
    // The window was hidden for the offer. Showing it again does not start a new check, because
    // m_started is already set.
    show();
    raise();
    activateWindow();
    m_titleLabel->setText(tr("Updating ..."));
    m_progressView->setRange(0, kProgressSteps);
    m_progressView->setValue(0);
    startDownload(result);
}

void UpdatingViewController::showDownloading(float fraction, const QString& version)
{
    // Setting the flag keeps a later show of this preview from starting a real check.
    m_started = true;
    m_titleLabel->setText(tr("Updating ..."));
    m_progressView->setRange(0, kProgressSteps);
    m_progressView->setValue(int(fraction * kProgressSteps));
    // A tooltip renders markup; the version is shown as the text it is.
    setToolTip(QStringLiteral("<qt>") + version.toHtmlEscaped() + QStringLiteral("</qt>"));
}

void UpdatingViewController::startDownload(const UpdateCheck::Result& result)
{
    m_updatingSession = new UpdateDownload(m_network, this);
    connect(m_updatingSession, &UpdateDownload::progress, this,
            [this](float fraction) { m_progressView->setValue(int(fraction * kProgressSteps)); });
    // `result` is captured by value because the reference passed to this method does not outlive
    // the download.
    connect(m_updatingSession, &UpdateDownload::finished, this, [this, result](const QString& error) {
        if (!error.isEmpty()) {
            hide();
            alert(Alert::InstallFailed, error);
            close();
            return;
        }
        installDownloadedArchive(result);
    });
    m_updatingSession->start(result.url);
}

void UpdatingViewController::installDownloadedArchive(const UpdateCheck::Result& result)
{
    hide();
    QString reason;
    // The install is looked up again after the download. If it can no longer be found, install()
    // is not called, and the empty reason becomes "The install folder is gone."
    const auto target = UpdateInstaller::userInstallFor(m_config.executablePath);
    const auto folder = target ? UpdateInstaller::install(m_updatingSession->filePath(), result.manifest, *target,
                                                          m_config.runningVersion, &reason)
                               : std::nullopt;
    if (!folder) {
        alert(Alert::InstallFailed, reason.isEmpty() ? tr("The install folder is gone.") : reason);
        close();
        return;
    }
    // installed is emitted before the alert, so listeners learn of the new folder whether or not
    // the user restarts; restartRequested follows only for "Restart Now".
    Q_EMIT installed(*folder);
    if (alert(Alert::Installed))
        Q_EMIT restartRequested(*target);
    close();
}
