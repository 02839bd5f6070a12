/*
 * Exercises the Qt desktop back end against real Qt objects and real files: status images, modal
 * alerts, workspace icons and links, the help page link and the single-instance lock. Images are
 * judged by the pixels they draw, and alerts by an action queued before the blocking call that
 * shows them. Tests that touch the disk build their own temporary folders. The icon theme and the
 * URL handler are process-wide Qt state, so the tests that change them put them back at their end.
 * The Q_OBJECT class declared here needs the moc include on the last line.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/desktop/qt/HelpPage.h"
#include "platform/desktop/qt/QtAlerts.h"
#include "platform/desktop/qt/QtImage.h"
#include "platform/desktop/qt/QtImages.h"
#include "platform/desktop/qt/QtWorkspaceServices.h"
#include "platform/desktop/qt/SingleInstance.h"

namespace wl::desktop::qt {
namespace {

// ---- status images

struct Tones {
    // Pixels with a lightness below 64, out of 255.
    int dark = 0;
    // Pixels with a lightness above 200. Mid greys count in neither field, so the two need not add
    // up to the number of opaque pixels.
    int light = 0;
};

// Counts the clearly dark and clearly light pixels of an image, visiting each pixel once. An empty
// image gives zero for both.
Tones opaqueTones(const QImage& image) {
    Tones tones;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Mostly transparent pixels, such as softened edges, take on the panel's colour when
            // drawn, so their own lightness says little about what a user sees.
            if (c.alpha() < 200) {
                continue;
            }
            tones.dark += c.lightness() < 64 ? 1 : 0;
            tones.light += c.lightness() > 200 ? 1 : 0;
        }
    }
    return tones;
}

TEST(StatusImages, EachIsShippedAndShowsDarkAndLightAtPanelSizes) {
    QtImages images;
    for (const char* name : {"enable", "disable", "blacklist"}) {
        SCOPED_TRACE(name);
        const platform::ImageRef image = images.imageNamed(name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->description(), name);
        EXPECT_EQ(image->size(), (platform::Size{24, 24}));
        // Panels' and menus' sizes, at 1x and 2x: each drawn at exactly the size asked for.
        for (int side : {16, 20, 22, 24, 28, 32, 48, 64}) {
            // The same image object is resized on each turn, so this also checks that a new size
            // replaces the drawing made for the one before.
            image->setSize({double(side), double(side)});
            // At scale 1.0 one unit is one pixel, so the result can be compared directly with the
            // side asked for. The 2x sizes are covered by asking for a doubled side.
            const QImage pixels =
                static_cast<const QtImage&>(*image).pixmap(1.0).toImage().convertToFormat(
                    QImage::Format_ARGB32);
            // Stops here on a wrong size, because the tone thresholds below are relative to the
            // side.
            ASSERT_EQ(pixels.size(), QSize(side, side));
            // A dark glyph on a light outline reads on light panels and on dark ones.
            const Tones tones = opaqueTones(pixels);
            // The threshold grows with the side, not the area: at 16 px more than 16 of the 256
            // pixels must be dark, at 64 px more than 64 of 4096. That is enough to rule out a
            // blank or one-toned drawing.
            EXPECT_GT(tones.dark, side) << "at " << side << " px";
            EXPECT_GT(tones.light, side) << "at " << side << " px";
        }
    }
}

TEST(StatusImages, FillTheLargestSquareOfAnOblongSpace) {
    // A tray may give its icons a slot taller or wider than it is broad; the drawing keeps its
    // shape.
    QtImages images;
    const QIcon icon = iconOf(images.imageNamed("enable"));
    for (const QSize space : {QSize(20, 28), QSize(30, 22)}) {
        // The shorter edge decides: 20x28 gives a 20x20 drawing and 30x22 gives 22x22.
        const int side = std::min(space.width(), space.height());
        // An icon reports its size and draws itself through separate engine calls, so both are
        // checked for the same square.
        EXPECT_EQ(icon.actualSize(space), QSize(side, side));
        EXPECT_EQ(icon.pixmap(space).size(), QSize(side, side));
    }
}

TEST(StatusImages, DrawingThemLoadsNoSvgRenderer) {
    // An idle Wickerlane draws only its status images; the SVG renderer and its plugins would stay
    // mapped for good once loaded.
    QtImages images;
    for (const char* name : {"enable", "disable", "blacklist"}) {
        const platform::ImageRef image = images.imageNamed(name);
        ASSERT_NE(image, nullptr);
        // The images have to be drawn before the mappings are read, since a plugin would be loaded
        // only on demand.
        EXPECT_FALSE(static_cast<const QtImage&>(*image).pixmap(2.0).isNull());
    }
    // Linux lists the files mapped into the process here. The list covers the whole process, so a
    // test that ran earlier in it and loaded an SVG plugin would make this one fail too.
    std::ifstream maps("/proc/self/maps");
    const std::string mapped{std::istreambuf_iterator<char>(maps), {}};
    // The plugins, not Qt SVG itself: a build without --as-needed links the library anyway.
    for (const char* library : {"libqsvgicon.so", "libqsvg.so"}) {
        EXPECT_EQ(mapped.find(library), std::string::npos) << library;
    }
}

TEST(StatusImages, UnknownNamesGiveNothingAndEachImageKeepsItsOwnSize) {
    QtImages images;
    // A name must match exactly: relative paths, another letter case and a file extension are not
    // resolved to a shipped image.
    for (const char* name : {"missing", "", "../status/enable", "ENABLE", "enable.svg"}) {
        EXPECT_EQ(images.imageNamed(name), nullptr) << name;
    }
    const platform::ImageRef first = images.imageNamed("enable");
    // Asking twice for one name must not hand out shared size state, or resizing the image in one
    // place would resize it in another.
    const platform::ImageRef second = images.imageNamed("enable");
    first->setSize({20, 20});
    EXPECT_EQ(second->size(), (platform::Size{24, 24}));
}

// ---- alerts

// Acts on the next modal message box once its event loop runs.
void whenAlertShows(std::function<void(QMessageBox&)> act) {
    // Must be called before runModal, which blocks until the box closes. The zero timer cannot
    // fire until an event loop runs, and the next one to run is the box's own, by which time the
    // box is the active modal widget.
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

// Compares the whole title, including case, and returns null when no button has it, so callers
// check before clicking.
QAbstractButton* buttonTitled(QMessageBox& box, const QString& title) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == title) {
            return button;
        }
    }
    return nullptr;
}

TEST(Alerts, AnswerTheButtonPressedByItsPosition) {
    struct Case {
        std::vector<std::string> buttons;
        QString pressed;
        int answer;
    };
    // The answer is 1000 plus the button's index in the alert's list: "Three" is at index 2 and
    // gives 1002. Pressing the first of two shows that the count runs from the first button, not
    // the last.
    for (const Case& c :
         {Case{{"Download the new version"}, "Download the new version", 1000},
          Case{{"One", "Two", "Three"}, "Three", 1002}, Case{{"One", "Two"}, "One", 1000}}) {
        platform::Alert alert{"Update available", "Version 2 is out",
                              platform::AlertStyle::Informational, c.buttons};
        // Capturing by reference is sound because the callback runs inside runModal, while the
        // case and the alert are still alive.
        whenAlertShows([&](QMessageBox& box) {
            EXPECT_EQ(box.icon(), QMessageBox::Information);
            ASSERT_NE(buttonTitled(box, c.pressed), nullptr);
            buttonTitled(box, c.pressed)->click();
        });
        EXPECT_EQ(QtAlerts().runModal(alert), c.answer) << c.pressed.toStdString();
    }
}

TEST(Alerts, EscapeDismissesWithoutPressingTheOnlyButton) {
    platform::Alert alert{"Update required",
                          "Please update",
                          platform::AlertStyle::Informational,
                          {"Download the new version"}};
    // Qt treats the only button of a message box as its escape button, so without special care
    // Escape would be reported as 1000, as if the user had agreed to download.
    whenAlertShows([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_NE(QtAlerts().runModal(alert), 1000);
}

TEST(Alerts, ShowBothTextsAsPlainTextWithoutLinks) {
    const std::string message = "<h1>Big</h1> news";
    const std::string informative =
        "Get it <a href=\"https://example.invalid/\">here</a> &amp; <b>now</b>";
    platform::Alert alert{message, informative, platform::AlertStyle::Informational, {"OK"}};
    QStringList shown;
    whenAlertShows([&](QMessageBox& box) {
        for (QLabel* label : box.findChildren<QLabel*>()) {
            // A message box also holds labels without text, such as the one for its icon, and
            // their format does not matter.
            if (!label->text().isEmpty()) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
                EXPECT_FALSE(label->openExternalLinks());
                shown << label->text();
            }
        }
        // Closes the box, without which runModal would not return.
        box.buttons().front()->click();
    });
    QtAlerts().runModal(alert);
    // The strings must arrive with their tags and entities intact: "&amp;" stays five characters
    // and is not turned into "&".
    EXPECT_TRUE(shown.contains(QString::fromStdString(message)));
    EXPECT_TRUE(shown.contains(QString::fromStdString(informative)));
}

// ---- workspace icons and links

TEST(WorkspaceServices, CatalogueEntriesNameTheirApplication) {
    const QtWorkspaceServices services(nullptr, "/apps");
    // Below the catalogue folder the whole remaining path is the name, so "AC/DC" keeps its slash;
    // elsewhere only the last component counts. One ".app" is removed, so "Foo.app.app" gives
    // "Foo.app".
    const std::pair<const char*, const char*> cases[] = {
        {"/apps/Foo.app", "Foo"}, {"/apps/AC/DC.app", "AC/DC"},  {"/apps/Foo.app.app", "Foo.app"},
        {"/apps/.app", ""},       {"/elsewhere/Bar.app", "Bar"}, {"Baz.app", "Baz"},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(services.applicationNameForPath(path), name) << path;
    }
}

// Draws the icon, which triggers its deferred lookup, and samples the middle. With pictures of one
// colour that pixel tells which source the icon came from.
QColor centreOf(const platform::ImageRef& image) {
    return iconOf(image).pixmap(32, 32).toImage().pixelColor(16, 16);
}

TEST(WorkspaceServices, IconsComeFromFilesOrTheThemeElseAGenericIcon) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Red stands for a picture found by file path and blue for one found through the theme.
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(home.filePath("red.png")));
    QImage blue(32, 32, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(QDir(home.path()).mkpath("icons/wltest/32x32/apps"));
    ASSERT_TRUE(blue.save(home.filePath("icons/wltest/32x32/apps/wl-blue.png")));
    QFile index(home.filePath("icons/wltest/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // Qt recognises a theme by its index file, which must list the folder the picture lies in. It
    // is closed before the theme is selected so that its contents are on disk when Qt reads them.
    index.write(
        "[Icon Theme]\nName=wltest\nDirectories=32x32/apps\n\n"
        "[32x32/apps]\nSize=32\nType=Fixed\n");
    index.close();
    // The search paths and theme name belong to the whole process and are restored at the end for
    // the tests that follow.
    const QStringList savedPaths = QIcon::themeSearchPaths();
    const QString savedTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({home.filePath("icons")});
    QIcon::setThemeName("wltest");

    const std::map<std::string, std::string> keys = {
        {"File", home.filePath("red.png").toStdString()},
        {"Theme", "wl-blue"},
        {"ThemeWithExtension", "wl-blue.png"},
        {"MissingFile", home.filePath("none.png").toStdString()},
        {"Late", home.filePath("late.png").toStdString()},
        {"NoIcon", ""}};
    // The lookup receives the application's name, so "/apps/File.app" asks for "File". It refers
    // to the map above, which therefore has to outlive the services.
    const QtWorkspaceServices services(
        [&](std::string_view name) -> std::optional<std::string> {
            const auto found = keys.find(std::string(name));
            return found == keys.end() ? std::nullopt : std::optional(found->second);
        },
        "/apps");

    // Looked up when first drawn, not when a build asks for it: a menu of a thousand rows looks up
    // only the rows shown. A picture that appears in between is found.
    const platform::ImageRef late = services.iconForFile("/apps/Late.app");
    // The file is created only after the icon was handed out, so a lookup made at the request
    // would have missed it.
    ASSERT_TRUE(red.save(home.filePath("late.png")));
    EXPECT_EQ(centreOf(late), QColor(Qt::red));

    EXPECT_EQ(centreOf(services.iconForFile("/apps/File.app")), QColor(Qt::red));
    EXPECT_EQ(centreOf(services.iconForFile("/apps/Theme.app")), QColor(Qt::blue));
    EXPECT_EQ(centreOf(services.iconForFile("/apps/ThemeWithExtension.app")), QColor(Qt::blue));
    for (const char* path : {"/apps/MissingFile.app", "/apps/NoIcon.app", "/apps/Unknown.app"}) {
        const platform::ImageRef icon = services.iconForFile(path);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->description(), path);
        EXPECT_FALSE(iconOf(icon).isNull()) << path << " gets the generic icon";
    }
    // Icons are kept between builds, but one that was missing is looked for again.
    ASSERT_TRUE(red.save(home.filePath("none.png")));
    // The same path got the generic icon a moment ago, so a remembered failure would show here as
    // a colour other than red.
    EXPECT_EQ(centreOf(services.iconForFile("/apps/MissingFile.app")), QColor(Qt::red));

    QIcon::setThemeSearchPaths(savedPaths);
    QIcon::setThemeName(savedTheme);
}

// Records the links Qt hands over. Qt calls the handler by its slot name, which is why this needs
// to be a QObject with a declared slot.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST(WorkspaceServices, OpenURLHandsValidLinksToTheDesktop) {
    UrlCatcher catcher;
    // Takes over one made-up scheme, so the test starts no browser. The last argument has to match
    // the slot's name.
    QDesktopServices::setUrlHandler("wltest", &catcher, "open");
    const QtWorkspaceServices services(nullptr, "/apps");
    EXPECT_TRUE(services.openURL("wltest://host/path#download"));
    EXPECT_FALSE(services.openURL("no scheme at all"));
    EXPECT_FALSE(services.openURL(""));
    // Released before the assertion below, which would leave the test early on failure and keep
    // the handler registered.
    QDesktopServices::unsetUrlHandler("wltest");
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl("wltest://host/path#download"));
}

// ---- help page

TEST(HelpPage, LinksTheFirstCopyThatExists) {
    QTemporaryDir dir;
    const std::filesystem::path missing = dir.filePath("installed/help.html").toStdString();
    // The space in the folder name makes the link need percent-encoding, checked below as "%20"
    // and then by decoding it back to the same path.
    const std::filesystem::path present = dir.filePath("source docs/help.html").toStdString();
    std::filesystem::create_directories(present.parent_path());
    // Creates an empty file; the temporary object closes it at the end of the statement.
    QFile(QString::fromStdString(present.string())).open(QIODevice::WriteOnly);

    const std::string url = helpPageURL({missing, present});
    EXPECT_TRUE(url.starts_with("file:///")) << url;
    EXPECT_NE(url.find("source%20docs/help.html"), std::string::npos) << url;
    EXPECT_EQ(QUrl(QString::fromStdString(url)).toLocalFile().toStdString(), present.string());
    // When the only candidate does not exist the link still names it, rather than coming back
    // empty.
    EXPECT_EQ(QUrl(QString::fromStdString(helpPageURL({missing}))).toLocalFile().toStdString(),
              missing.string());
}

TEST(HelpPage, TheBuiltProgramLinksAPageThatExists) {
    // Called without arguments it uses the program's own candidates, so this depends on the help
    // page being present where the test was built or installed.
    const QString file = QUrl(QString::fromStdString(helpPageURL())).toLocalFile();
    EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
}

// ---- single instance

TEST(SingleInstance, LockLivesInTheRuntimeDirectoryPerDisplay) {
    // The colon of the display becomes an underscore while digits and dots stay, so ":0" gives
    // "_0" and two displays get separate locks.
    EXPECT_EQ(instanceLockPath("/run/user/1000", ":0", 1000), "/run/user/1000/wickerlane-_0.lock");
    EXPECT_EQ(instanceLockPath("/run/user/1000", "host:10.0", 1000),
              "/run/user/1000/wickerlane-host_10.0.lock");
    // Without a runtime directory the lock goes to a folder in /tmp that carries the user id, and
    // without a display the name has no suffix.
    EXPECT_EQ(instanceLockPath(std::nullopt, std::nullopt, 1000),
              "/tmp/wickerlane-1000/wickerlane.lock");
    // Slashes are replaced as well, so a display name cannot lead out of the directory.
    EXPECT_EQ(instanceLockPath("/r", "../../x", 5), "/r/wickerlane-.._.._x.lock");
}

TEST(SingleInstance, OnlyOneHoldsTheLockUntilItEnds) {
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("wickerlane.lock").toStdString();
    // Held by pointer so that the lock can be released in the middle of the test.
    auto first = std::make_unique<SingleInstance>(path);
    EXPECT_EQ(first->acquire(), LockOutcome::Acquired);
    // Asking again through the object that already holds the lock succeeds, whereas a second
    // object is refused even within the same process.
    EXPECT_EQ(first->acquire(), LockOutcome::Acquired);
    EXPECT_EQ(SingleInstance(path).acquire(), LockOutcome::AlreadyRunning);

    // A program started while the lock is held must not keep it after the holder ends.
    QProcess child;
    child.start("sleep", {"60"});
    ASSERT_TRUE(child.waitForStarted());
    // The child sleeps for 60 seconds and so is still running here. Had it inherited the lock's
    // open descriptor, the lock could outlive its holder and the next attempt would be refused.
    first.reset();
    EXPECT_EQ(SingleInstance(path).acquire(), LockOutcome::Acquired);
    child.kill();
    child.waitForFinished();
}

TEST(SingleInstance, RefusesAFolderOthersCanWrite) {
    QTemporaryDir dir;
    const std::filesystem::path shared = dir.filePath("shared").toStdString();
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    // The mode given to mkdir is reduced by the umask, commonly to 0755, so the write permission
    // for others has to be set explicitly.
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    SingleInstance lock(shared / "wickerlane.lock");
    EXPECT_EQ(lock.acquire(), LockOutcome::Unavailable);
    EXPECT_NE(lock.reason().find("not a private folder"), std::string::npos) << lock.reason();

    // A missing private folder is made, owner-only.
    const std::filesystem::path fresh = dir.filePath("fresh").toStdString();
    // The temporary object ends with this statement, but the folder it made stays and can be
    // examined.
    EXPECT_EQ(SingleInstance(fresh / "wickerlane.lock").acquire(), LockOutcome::Acquired);
    struct stat info {};
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, which must be read, write and
    // enter for the owner and nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace wl::desktop::qt

#include "components_test.moc"
