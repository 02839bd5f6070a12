/*
 * Turns the argument list into one request and answers the requests that do not start the program.
 * The constructor does all the parsing and settles the request, and for a mistake also its kind
 * and subject; the other methods build on that result. Help and error texts are put together when
 * asked for, not while parsing. A caller has to look at request() before answer(), since Run
 * writes nothing and returns 0 just as help and version do.
 */
#include "platform/desktop/app/CommandLine.h"

#include <QCommandLineOption>

#include "platform/Settings.h"

namespace wl::desktop::app {

namespace {

constexpr const char* kProgram = "wickerlane";

// What QGuiApplication, QApplication and Qt's X11 platform plugin take out of argv. They are
// accepted here so that the parser does not call them unknown; the application object acts on them.
const char* const kToolkitOptionsWithValue[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "geometry",
    "qwindowicon",
    "icon",
    "qwindowtitle",
    "title",
    "session",
    "display",
    "name",
    "style",
    "stylesheet",
    "qmljsdebugger",
};
// These take no value: in "-reverse foo" the second word is left over as an unexpected argument,
// whereas "-style foo" uses it up.
const char* const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "testability"};

QCommandLineOption hidden(QCommandLineOption option) {
    // Concerns the help Qt would generate; helpText() is written by hand and mentions the
    // toolkit's options in one sentence.
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The option as it was typed ("-x", "--bogus=1"), for the message about it.
QString asTyped(const QString& name, const QStringList& arguments) {
    for (const QString& argument : arguments) {
        // Qt reports unknown names without dashes or value, so both are cut off before comparing:
        // "--bogus=1" becomes "bogus=1", then "bogus". The first argument that matches is returned
        // whole.
        QString bare = argument;
        while (bare.startsWith(u'-')) {
            bare.remove(0, 1);
        }
        if (argument.startsWith(u'-') && bare.section(u'=', 0, 0) == name) {
            return argument;
        }
    }
    return QStringLiteral("--") + name;
}

}  // namespace

CommandLine::CommandLine(const QStringList& arguments) {
    // Qt's own options are single-dash words ("-display :1"), so single-dash options are long ones
    // here; -h and -v are simply options with one-letter names.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser_.addOption(
        QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")}));
    for (const char* name : kToolkitOptionsWithValue) {
        parser_.addOption(hidden(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value"))));
    }
    for (const char* name : kToolkitFlags) {
        parser_.addOption(hidden(QCommandLineOption(QString::fromLatin1(name))));
    }

    // parse() reports failure through its result, where process() would print and exit by itself.
    // The order of the tests sets the precedence: "--help --bogus" is a mistake, and "--version
    // --help" shows the help.
    if (!parser_.parse(arguments)) {
        const QStringList unknown = parser_.unknownOptionNames();
        // Parsing can fail although the options are known, as when "-display" comes last without
        // its value. There is no name to show then, so the subject stays empty.
        mistake_ = unknown.isEmpty() ? Mistake::Malformed : Mistake::UnknownOption;
        subject_ = unknown.isEmpty() ? QString() : asTyped(unknown.front(), arguments);
        request_ = Request::Mistake;
    } else if (!parser_.positionalArguments().isEmpty()) {
        mistake_ = Mistake::UnexpectedArgument;
        subject_ = parser_.positionalArguments().front();
        request_ = Request::Mistake;
    } else if (parser_.isSet(QStringLiteral("help"))) {
        request_ = Request::Help;
    } else if (parser_.isSet(QStringLiteral("version"))) {
        request_ = Request::Version;
    }
}

CommandLine CommandLine::fromArgv(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // The parser takes the first entry for the program's name, so the list must not be empty even
    // when argc is 0.
    if (arguments.isEmpty()) {
        arguments.append(QString::fromLatin1(kProgram));
    }
    return CommandLine(arguments);
}

std::optional<QString> CommandLine::display() const {
    if (!parser_.isSet(QStringLiteral("display"))) {
        return std::nullopt;
    }
    // When the option is repeated, Qt gives the last value: "-display :1 -display :2" yields ":2".
    return parser_.value(QStringLiteral("display"));
}

std::optional<QString> CommandLine::platform() const {
    if (parser_.isSet(QStringLiteral("platform"))) {
        return parser_.value(QStringLiteral("platform"));
    }
    const QString fromEnvironment = qEnvironmentVariable("QT_QPA_PLATFORM");
    // A variable set to nothing counts as unset, so the result is none.
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return std::nullopt;
}

QString CommandLine::helpText() {
    constexpr std::string_view kDefaultURL =
        platform::defaultTextOf(platform::Setting::RemoteConfigURL);
    // The length is passed along because a string_view need not end in a null character.
    const QString url =
        QString::fromUtf8(kDefaultURL.data(), static_cast<qsizetype>(kDefaultURL.size()));
    QString text;
    // The closing line breaks stand outside tr(), so a translation cannot drop them and run
    // paragraphs together.
    text += tr("Usage: %1 [options]").arg(QString::fromLatin1(kProgram)) + u'\n';
    text += tr("Quit an application when its only window is closed with its close button.") + u'\n';
    text += u'\n';
    text += tr("Wickerlane sits in the system tray of an X11 desktop. Its menu switches the\n"
               "behaviour on and off and excludes single applications; both choices are saved\n"
               "in $XDG_CONFIG_HOME/wickerlane/defaults.json.") +
            u'\n';
    text += u'\n';
    //: %1 is the address of the update check.
    text += tr("Update check: at every start Wickerlane asks %1\n"
               "whether a newer version exists; nothing but that request is sent. To turn the\n"
               "check off, write \"remoteConfigURL\": \"\" into the settings file.")
                .arg(url) +
            u'\n';
    text += u'\n';
    text += tr("Options:") + u'\n';
    text += QStringLiteral("  -h, --help     ") + tr("Show this help and exit.") + u'\n';
    text += QStringLiteral("  -v, --version  ") + tr("Show the version and exit.") + u'\n';
    text += u'\n';
    text += tr("Qt's standard options are accepted too, such as -display <display>,\n"
               "-platform <name> and -style <style>.") +
            u'\n';
    text += u'\n';
    text +=
        tr("Started while it already runs, Wickerlane opens the menu of the running one.") + u'\n';
    return text;
}

// Worded when it is written, so that it comes out in the language loaded by then.
QString CommandLine::mistakeText() const {
    switch (mistake_) {
        case Mistake::UnknownOption:
            return tr("unrecognized option '%1'").arg(subject_);
        case Mistake::UnexpectedArgument:
            return tr("unexpected argument '%1'").arg(subject_);
        // No subject was recorded for this kind, so Qt's own error text is used.
        case Mistake::Malformed:
            break;
    }
    return parser_.errorText();
}

int CommandLine::answer(std::ostream& out, std::ostream& err) const {
    switch (request_) {
        case Request::Help:
            out << utf8(helpText()) << std::flush;
            return 0;
        case Request::Version:
            out << kProgram << ' ' << WICKERLANE_VERSION << std::endl;
            return 0;
        case Request::Mistake:
            err << kProgram << ": " << utf8(mistakeText()) << '\n'
                << utf8(tr("Try '%1 --help' for more information.")
                            .arg(QString::fromLatin1(kProgram)))
                << std::endl;
            return 2;
        case Request::Run:
            break;
    }
    return 0;
}

}  // namespace wl::desktop::app
