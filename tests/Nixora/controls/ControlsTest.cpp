/*
 * Exercises the custom controls: the progress ring, rounded buttons, the group box title area, the
 * split view, build information, the About and acknowledgements windows, and the contrast style.
 * Two helpers decide whether a control drew anything. render paints a widget into a transparent
 * image, and fullyTransparent checks that no pixel gained any alpha. Each case builds its own
 * widgets on the stack and checks colours, geometry or text against fixed values.
 */
#include "GuiTestSupport.h"

#include "controls/AboutViewController.h"
#include "controls/AckViewController.h"
#include "controls/Appearance.h"
#include "controls/BuildInfo.h"
#include "controls/ContrastStyle.h"
#include "controls/GradientCircularProgress.h"
#include "controls/GradientCircularProgressView.h"
#include "controls/NSBoxCustomized.h"
#include "controls/NixoraBlurrySplitViewController.h"
#include "controls/RoundedButton.h"
#include "engine/Settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTextBrowser>
#include <QTimeZone>

namespace {

// Returns true on the first pass for an image with no pixels, and false as soon as one pixel has
// non-zero alpha.
bool fullyTransparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// The image is filled with transparency first, so any pixel the widget leaves alone keeps alpha 0.
// Only DrawChildren is passed, so the window background is not painted and only the widget's own
// drawing counts.
QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class ControlsTest : public QObject
{
    Q_OBJECT

    guitest::IsolatedHome m_home;

private slots:
    void initTestCase() { Settings::setDomain(Settings::applicationDomain()); }

    // 0.999 must read "99%", not "100%", because the percentage keeps only the integer part. At
    // exactly 1.0 the text is empty and a checkmark is shown, and at 0 nothing at all is drawn.
    void ringText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("checkmark");
        QTest::addColumn<bool>("visible");
        QTest::newRow("0") << 0.0 << QStringLiteral("0%") << false << false;
        QTest::newRow("0.5") << 0.5 << QStringLiteral("50%") << false << true;
        QTest::newRow("0.999 keeps the integer part") << 0.999 << QStringLiteral("99%") << false << true;
        QTest::newRow("1.0") << 1.0 << QString() << true << true;
    }

    void ringText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(bool, checkmark);
        QFETCH(bool, visible);
        QCOMPARE(GradientCircularProgressView::centreText(value), text);
        QCOMPARE(GradientCircularProgressView::showsCheckmark(value), checkmark);

        GradientCircularProgress progress(value);
        GradientCircularProgressView ring(&progress);
        // The ring has a fixed 60×60 size whatever its value.
        QCOMPARE(ring.size(), QSize(60, 60));
        // "visible" means the render left at least one non-transparent pixel.
        QCOMPARE(!fullyTransparent(render(ring)), visible);
    }

    void ringFollowsItsValue()
    {
        GradientCircularProgress progress;
        GradientCircularProgressView ring(&progress);
        ring.show();
        // A freshly built progress draws nothing.
        QVERIFY(fullyTransparent(render(ring)));
        // Something is drawn right after the call, while displayedValue catches up only over time.
        progress.setValue(0.5, true);
        QVERIFY(!fullyTransparent(render(ring)));
        // The arc eases towards the new value and arrives there.
        QTRY_COMPARE(ring.displayedValue(), 0.5);
        // Without the second argument the displayed value jumps to 0 at once, so no waiting is
        // needed.
        progress.setValue(0.0);
        QCOMPARE(ring.displayedValue(), 0.0);
        QVERIFY(fullyTransparent(render(ring)));
    }

    void roundedButtonColours()
    {
        QWidget window;
        auto* plain = new RoundedButton(QStringLiteral("Plain"), &window);
        auto* gradient = new RoundedButton(QStringLiteral("Gradient"), &window);
        gradient->setGradient(true);
        plain->setTextColor(Qt::red);
        window.show();

        // In the default light palette the plain background is white at 75% alpha, and the
        // gradient's first stop is opaque.
        QCOMPARE(plain->buttonBackgroundColor(), QColor::fromRgbF(1, 1, 1, 0.75F));
        QCOMPARE(gradient->effectiveTextColor(), QColor(Qt::white));
        QCOMPARE(gradient->effectiveFill().first().second.alphaF(), 1.0F);

        // A switch to dark re-tints the background only; the title colours stay.
        window.setPalette(guitest::darkPalette());
        // After the dark palette the background turns black at the same 75% alpha.
        QCOMPARE(plain->buttonBackgroundColor(), QColor::fromRgbF(0, 0, 0, 0.75F));
        QCOMPARE(plain->effectiveTextColor(), QColor(Qt::red));
        QCOMPARE(gradient->effectiveTextColor(), QColor(Qt::white));

        // A pressed gradient button drops both its first and last stops to alpha 0.8.
        gradient->setDown(true);
        QCOMPARE(gradient->effectiveFill().first().second.alphaF(), 0.8F);
        QCOMPARE(gradient->effectiveFill().last().second.alphaF(), 0.8F);
        plain->setDown(true);
        // A pressed plain button's first fill colour becomes gray.
        QCOMPARE(plain->effectiveFill().first().second, QColor(Qt::gray));
    }

    void boxTitleAndSplitPanes()
    {
        NSBoxCustomized box(QStringLiteral("Output"));
        box.resize(300, 120);
        QStyleOptionGroupBox option;
        option.initFrom(&box);
        option.text = box.title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect styled = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
        // The title area is the style's label rect moved 12 px left and 6 px up and widened by 5
        // px. A styled rect of (20, 0, 40×14) gives (8, −6, 45×14).
        QCOMPARE(box.titleRect(), QRect(styled.x() - 12, styled.y() - 6, styled.width() + 5, styled.height()));

        NixoraBlurrySplitViewController split;
        split.addWidget(new QWidget);
        split.addWidget(new QWidget);
        // The first pane is capped at 400 px wide, and panes cannot be collapsed.
        QCOMPARE(split.widget(0)->maximumWidth(), 400);
        QVERIFY(!split.childrenCollapsible());
    }

    void buildTagIsHoursOfTheBuildInstant()
    {
        QCOMPARE(BuildInfo::buildDate().toSecsSinceEpoch(), 1747494688);
        // Converting to UTC makes the expected tag independent of the machine's time zone.
        QCOMPARE(BuildInfo::buildTag(BuildInfo::buildDate().toTimeZone(QTimeZone::utc())),
                 QStringLiteral("FS-25051715"));
    }

    void aboutWindow()
    {
        AboutViewController about;
        QCOMPARE(about.versionLabel()->text(), QStringLiteral("v") + Settings::appVersion());
        QCOMPARE(about.releasedDateLabel()->text(), BuildInfo::buildTag());
        // Whatever the build, the tag has the form "FS-" followed by eight digits.
        QVERIFY(QRegularExpression(QStringLiteral("^FS-\\d{8}$")).match(about.releasedDateLabel()->text()).hasMatch());
        QVERIFY(about.copyrightLabel()->text().contains(QString::number(QDate::currentDate().year())));
        about.show();
        about.activateWindow();
        // The window must be active before Escape is sent, or the key would not reach it and it
        // would stay visible.
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }

    void acknowledgementsNameTheLibraries()
    {
        AckViewController ack;
        const QString text = ack.textView()->toPlainText();
        // QVERIFY2 passes the library name as the message, so a failure says which one is missing.
        for (const char* library : {"Qt 6", "Exiv2", "libvips", "qpdf", "Exempi", "Nettle", "Little CMS", "libheif"})
            QVERIFY2(text.contains(QLatin1String(library)), library);
    }

    // An empty check box and radio button, and the secondary text, stand out
    // from the window by at least 4.5:1 in both palettes.
    void indicatorsAndTextKeepTheirContrast_data()
    {
        // The light palette is set up by hand with only the window, text and base roles; the dark
        // one comes from the test support.
        QTest::addColumn<QPalette>("palette");
        QPalette light;
        light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        light.setColor(QPalette::WindowText, Qt::black);
        light.setColor(QPalette::Base, Qt::white);
        QTest::newRow("light") << light;
        QTest::newRow("dark") << guitest::darkPalette();
    }
    void indicatorsAndTextKeepTheirContrast()
    {
        QFETCH(QPalette, palette);
        // The style wraps Fusion, so the indicators are drawn by Fusion with ContrastStyle's
        // changes applied.
        ContrastStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        const QColor window = palette.color(QPalette::Window);
        for (const bool radio : {false, true}) {
            std::unique_ptr<QAbstractButton> button;
            if (radio)
                button = std::make_unique<QRadioButton>(QStringLiteral("Remove colour profiles"));
            else
                button = std::make_unique<QCheckBox>(QStringLiteral("Remove colour profiles"));
            button->setStyle(&style);
            button->setPalette(palette);
            // Auto-fill paints the window colour behind the indicator, so the grabbed pixels
            // around it are the background rather than transparent.
            button->setAutoFillBackground(true);
            button->resize(button->sizeHint());
            const QImage image = button->grab().toImage();
            QStyleOptionButton option;
            option.initFrom(button.get());
            const QRect box = style.subElementRect(
                radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button.get());
            // The best ratio starts at 1.0, the ratio of a colour with itself, and takes the
            // maximum over the indicator rect. So at least one indicator pixel must reach 4.5:1.
            qreal best = 1.0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    best = std::max(best, ContrastStyle::contrastRatio(image.pixelColor(x, y), window));
            QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
        }
        QWidget widget;
        widget.setPalette(palette);
        QColor secondary = Appearance::secondaryTextColor(&widget);
        const qreal alpha = secondary.alphaF();
        // The secondary colour may be translucent, so it is blended over the window by its alpha
        // first. With alpha 0.6, a channel of 0 over a window channel of 0.94 gives 0.376.
        secondary = QColor::fromRgbF(static_cast<float>(secondary.redF() * alpha + window.redF() * (1 - alpha)),
                                     static_cast<float>(secondary.greenF() * alpha + window.greenF() * (1 - alpha)),
                                     static_cast<float>(secondary.blueF() * alpha + window.blueF() * (1 - alpha)));
        QVERIFY(ContrastStyle::contrastRatio(secondary, window) >= 4.5);
    }
};

QTEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
