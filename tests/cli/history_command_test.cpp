#include "cli/moment_option.h"
#include "link/utc_text.h"
#include "monitor/line_name.h"
#include "ports/history_schema.h"
#include "support/failure_text.h"
#include "support/program_run.h"
#include "support/test_session.h"
#include "terminal/test_folder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace kavro {
namespace {

Lines LinesOf(const std::string& text) {
    Lines lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The statements of docs/formats.md that make a history.
std::string Example() {
    std::ifstream file(KAVRO_DOCS "/formats.md", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    const auto start = text.find("PRAGMA application_id");
    return text.substr(start, text.find("```", start) - start);
}

class HistoryCommand : public testing::Test {
protected:
    HistoryCommand() {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    ~HistoryCommand() override {
        unsetenv("TZ");
        tzset();
    }

    QString Path(const char* name) const { return QString::fromStdString(Folder.Path(name)); }

    static Outcome Kavroctl(const QStringList& arguments) {
        return ProgramRun(KAVROCTL_PROGRAM).Run(arguments);
    }

    // A history made as the documents say.
    QString Made(const char* name) const {
        const QString connection = "example";
        {
            QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", connection);
            database.setDatabaseName(Path(name));
            EXPECT_TRUE(database.open());
            for (const QString& statement : QString::fromStdString(Example()).split(";\n"))
                EXPECT_TRUE(statement.isEmpty() || QSqlQuery(database).exec(statement))
                    << statement.toStdString();
        }
        QSqlDatabase::removeDatabase(connection);
        return Path(name);
    }

    int ArgumentCount = 1;
    char Name[8] = "history", *Arguments[2] = {Name, nullptr};
    const QCoreApplication Application{ArgumentCount, Arguments}; // finds the driver
    TestFolder Folder;
};

TEST_F(HistoryCommand, TimesAreReadInEachForm) {
    const std::int64_t now = *MsOfUtcText("2026-11-22T12:00:00.000Z");
    const std::pair<const char*, const char*> good[] = {
        {"2026-03-02", "2026-03-01T23:00:00.000Z"},
        {"2026-07-02T14:05", "2026-07-02T12:05:00.000Z"},
        {"2026-03-02 14:05:09.12", "2026-03-02T13:05:09.120Z"},
        {"2026-03-02T14:05:09Z", "2026-03-02T14:05:09.000Z"},
        {"2026-03-02T14:05-09:30", "2026-03-02T23:35:00.000Z"},
        {"2026-03-29T01:59:59", "2026-03-29T00:59:59.000Z"},
        {"2026-03-29T02:30", "2026-03-29T01:30:00.000Z"}, // left out
        {"2026-03-29T03:00", "2026-03-29T01:00:00.000Z"},
        {"2026-10-25T02:30", "2026-10-25T00:30:00.000Z"}, // comes twice
        {"2026-10-25T03:00", "2026-10-25T02:00:00.000Z"},
        {"90s", "2026-11-22T11:58:30.000Z"},
        {"1w", "2026-11-15T12:00:00.000Z"},
        {"999999999w", "1970-01-01T00:00:00.000Z"}};
    for (const auto& [text, moment] : good)
        EXPECT_EQ(UtcMsText(ParseMoment(text, now)), moment) << text;
    for (const char* text : {"", "2026-02-29", "2026-3-2", "2026-03-02T24:00", "2026-03-02T14:60", "-2h",
                             "2026-03-02Z", "2026-03-02T14", "2 h", "2y", "yesterday", "2026-03-02T14:05+1"})
        EXPECT_TRUE(Contains(FailureText([&] { ParseMoment(text, now); }), "is no time. Give one as"));
}

TEST_F(HistoryCommand, NamesOfLinesAreThoseOfTheLineFile) {
    ScriptedSession test;
    for (const auto& [name, line] :
         {std::pair{"", "line"}, {"Hall 3 (north)", "Hall_3_north"}, {"äß", "line"}}) {
        test.Session.Tags.Name = name;
        EXPECT_EQ(LineNameOf(test.Session), line);
        RequireLineName(line);
    }
}

TEST_F(HistoryCommand, PrintsTheExample) {
    const QString file = Made("example");
    const Outcome csv = Kavroctl({"history", file, "--csv"});
    EXPECT_EQ(csv.Out, "line,time,address,model,channel,value,unit,state\n"
                       "hall-3,2026-03-02T15:05:09.120+01:00,5,8250,0,1.5000,V,ok\n"
                       "hall-3,2026-03-02T15:05:09.120+01:00,5,8250,1,,V,no reply\n"
                       "hall-3,2026-03-02T15:05:09.181+01:00,10,8350,IN,0F,hex,ok\n"
                       "hall-3,2026-07-02T16:05:09.181+02:00,10,8350,IN,0E,hex,ok\n");
    EXPECT_EQ(std::tuple(csv.Exit, csv.Err),
              std::tuple(0,
                         "kavroctl: Line hall-3: 4 readings from 2026-03-02T15:05:10.181+01:00 to "
                         "2026-03-02T15:06:00.000+01:00 could not be stored: database or disk is full.\n"));
    const Outcome text = Kavroctl({"history", file, "--address", "0AH", "--to", "2026-04-01"});
    EXPECT_EQ(text.Out,
              "Line    Time                           Address  Model   Channel        Value  Unit  State\n"
              "hall-3  2026-03-02T15:05:09.181+01:00  10       8350    IN                0F  hex   ok\n");
    const Outcome json = Kavroctl({"history", file, "--json", "--from", "2026-07-01"});
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).array();
    ASSERT_EQ(rows.size(), 1) << json.Out;
    EXPECT_EQ(rows[0]["line"].toString() + rows[0]["text"].toString(), "hall-30E");
    EXPECT_EQ(rows[0]["value"].toDouble(), 14);
    const Outcome none = Kavroctl({"history", file, "--json", "--line", "hall"});
    EXPECT_EQ(std::tuple(none.Exit, none.Out), std::tuple(4, "[]\n"));
    EXPECT_EQ(Kavroctl({"history", Path("none")}).Exit, 2);

    // What the program makes is the same.
    Lines tables;
    const HistoryConnection made(Folder.Path("example"), HistoryConnection::Access::Read);
    QSqlQuery query = made.Prepared("SELECT sql FROM sqlite_master ORDER BY name DESC");
    for (RunWith(query, {}); NextRow(query);)
        tables.push_back(query.value(0).toString().simplified().toStdString());
    EXPECT_EQ(tables, Lines(std::begin(HistoryTables), std::end(HistoryTables)));
}

// Killed again and again: what was printed is kept once, and the file opens.
TEST_F(HistoryCommand, EveryPrintedReadingIsKeptOnce) {
    const Outcome map = Kavroctl({"search", "--demo", "--to", "12", "--fast", "--json"});
    Folder.Write("map", map.Out);
    std::multiset<std::string> printed;
    for (const int enough : {1, 30, 5, 60, 17}) {
        ProgramRun monitor(KAVROCTL_PROGRAM);
        monitor.Start({"monitor", "--demo", "--map", Path("map"), "--interval", "0", "--csv", "--store",
                       Path("kept"), "--line", "l"});
        QByteArray out;
        while (out.count('\n') < enough) {
            ASSERT_TRUE(monitor.Process.waitForReadyRead(PatienceMs)) << monitor.Finish().Err;
            out += monitor.Process.readAllStandardOutput();
        }
        monitor.Process.kill();
        monitor.Process.waitForFinished(PatienceMs);
        out += monitor.Process.readAllStandardOutput();
        for (const std::string& line : LinesOf(out.toStdString()))
            if (!line.starts_with("time,"))
                printed.insert("l," + line);
    }
    const Lines history = LinesOf(Kavroctl({"history", Path("kept"), "--csv"}).Out);
    EXPECT_GT(printed.size(), 100U);
    EXPECT_LE(history.size(), 1 + printed.size() + std::size_t{5} * 8)
        << "a turn a kill may be stored and not printed";
    for (const std::string& line : printed)
        EXPECT_EQ(std::ranges::count(history, line), 1) << line;
}

TEST_F(HistoryCommand, WrongUseOfStoringIsTold) {
    const std::pair<QStringList, const char*> cases[] = {
        {{"--keep", "3"}, "Give --store FILE"},
        {{"--store", Path("x"), "--keep", "0"}, "'0' is not a number of days"},
        {{"--store", Path("x"), "--line", "a b"}, "'a b' is no name of a line"},
        {{"--store", "http://a:secret@host/x"}, "needs the name of a file"},
        {{"--store", "postgres://a:secret@host/x"}, "has no password here"},
        {{"--mqtt", "mqtt://host/x?password=secret"}, "has no '?'"},
        {{"--store", Path("x"), "--spool", "y"}, "--spool is for a database"},
        {{"--store", Path("none/x")}, "its folder does not exist"}};
    for (const auto& [options, piece] : cases) {
        const Outcome outcome = Kavroctl(QStringList{"monitor", "--demo"} + options);
        EXPECT_EQ(outcome.Exit, 2);
        EXPECT_TRUE(Contains(outcome.Err, piece));
        EXPECT_FALSE(Contains(outcome.Err, "secret"));
    }
}

} // namespace
} // namespace kavro
