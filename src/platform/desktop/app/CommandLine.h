#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>

namespace wl::desktop::app {

// The program's command line, read with Qt's parser: -h/--help and -v/--version of its own, and
// the toolkit's standard options (-display, -platform, -style, ...), which are accepted here and
// left in argv for the application object to take. Nothing else is accepted.
//
// Parsing needs no application object, so help, version and mistakes are answered before anything
// connects to a display.
class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Request {
        Run,      // start Wickerlane
        Help,     // print the help and exit 0
        Version,  // print the version and exit 0
        Mistake,  // say what is wrong and exit 2
    };

    // `arguments` as the program received them, the program's name first.
    explicit CommandLine(const QStringList& arguments);
    static CommandLine fromArgv(int argc, char** argv);

    Request request() const { return request_; }
    // The X display named with -display; none when the option was not given.
    std::optional<QString> display() const;
    // The toolkit platform named with -platform, else by QT_QPA_PLATFORM; none for Qt's default.
    std::optional<QString> platform() const;

    // Writes the answer to a request other than Run (help and version to `out`, a mistake to
    // `err`, translated when an application object with translations exists) and returns the exit
    // status.
    int answer(std::ostream& out, std::ostream& err) const;

    // The text --help prints.
    static QString helpText();

private:
    enum class Mistake { UnknownOption, UnexpectedArgument, Malformed };
    QString mistakeText() const;

    QCommandLineParser parser_;
    Request request_ = Request::Run;
    Mistake mistake_ = Mistake::Malformed;
    QString subject_;  // the option or argument the mistake is about
};

}  // namespace wl::desktop::app
