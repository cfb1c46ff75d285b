#include "cli/captured.h"
#include "support/program_run.h"
#include "support/test_broker.h"

#include <gtest/gtest.h>

#include <map>

namespace kavro {
namespace {

class BrokerMonitor : public testing::Test {
protected:
    BrokerMonitor() {
        qputenv("TZ", "UTC");
        qputenv("XDG_DATA_HOME", Folder.path().toUtf8());
        qunsetenv("KAVRO_MQTT_PASSWORD");
        QFile map(Path("map.json"));
        EXPECT_TRUE(map.open(QIODevice::WriteOnly) &&
                    map.write(R"({"modules": [{"address": 1, "baudCode": 3, "model": "8210", "inputRange": 5},
                                              {"address": 3, "baudCode": 3, "model": "8230", "inputRange": 32}]})") >
                        0);
    }

    QString Path(const char* name) const { return Folder.filePath(name); }

    QStringList Monitor(const TestBroker& broker, const QStringList& more = {}) const {
        const QStringList arguments = {
            "monitor",        "--port", "1=demo",     "--map",
            Path("map.json"), "--csv",  "--interval", "0",
            "--line",         "hall",   "--mqtt",     QString::fromStdString(broker.Address())};
        return arguments + more;
    }

    // Keeps what it prints until it has printed that many rows more.
    void Print(ProgramRun& monitor, int rows) {
        const auto wanted = Printed.count('\n') + rows;
        while (Printed.count('\n') < wanted && monitor.Process.waitForReadyRead(PatienceMs))
            Printed += monitor.Process.readAllStandardOutput();
    }

    // Topic, and what a message of it has in it, of each reading that was printed.
    std::vector<std::pair<std::string, std::string>> Readings() const {
        std::vector<std::pair<std::string, std::string>> readings;
        for (const QString& row : QString::fromUtf8(Printed).split('\n')) {
            const QStringList columns = row.split(','); // time, address, model, channel, value, unit, state
            if (columns.size() == 7 && columns[0] != "time" && columns[6] != "disabled")
                readings.emplace_back(("plant/hall/" + columns[1] + "/" + columns[3]).toStdString(),
                                      QString(R"("text":"%1","unit":"%2","state":"%3","time":"%4Z"})")
                                          .arg(columns[4], columns[5], columns[6], columns[0].left(23))
                                          .toStdString());
        }
        return readings;
    }

    QTemporaryDir Folder;
    QByteArray Printed;
};

TEST_F(BrokerMonitor, NothingIsLostOverARestartOfTheBrokerAndAKill) {
    TestBroker broker;
    TestSubscriber other(broker);
    const QStringList arguments = Monitor(broker, {"--store", Path("history")});
    ProgramRun monitor(KAVROCTL_PROGRAM);
    monitor.Start(arguments);
    Print(monitor, 20);
    broker.End();
    Print(monitor, 30);
    broker.Start();
    other.Connect();
    EXPECT_TRUE(
        other.Until([&] { return Contains(other.Last(Readings().back().first), Readings().back().second); }));
    EXPECT_EQ(other.Last("plant/hall/status"), "online");
    EXPECT_TRUE(Contains(other.Last("plant/hall/3"), R"("model":"8230","firmware":"A2.3")"));
    std::string told;
    monitor.Process.setReadChannel(QProcess::StandardError);
    while (std::ranges::count(told, '\n') < 2 && monitor.Process.waitForReadyRead(PatienceMs))
        told += monitor.Process.readAllStandardError().toStdString();
    EXPECT_TRUE(Contains(told, "wait in the spool") && Contains(told, "is there again"));
    monitor.Process.setReadChannel(QProcess::StandardOutput);
    Print(monitor, 10);
    monitor.Process.kill();
    monitor.Process.waitForFinished(PatienceMs);
    Printed += monitor.Process.readAllStandardOutput();
    EXPECT_EQ(monitor.Process.readAllStandardError(), "") << "told once";
    EXPECT_TRUE(other.Hears("plant/hall/status", "offline")) << "its last will";
    const Outcome last = ProgramRun(KAVROCTL_PROGRAM).Run(arguments + QStringList{"--count", "1"});
    EXPECT_EQ(last.Exit, 0) << last.Err;
    Printed += last.Out.c_str();
    EXPECT_TRUE(
        other.Until([&] { return Contains(other.Last(Readings().back().first), Readings().back().second); }));

    const auto readings = Readings();
    std::size_t next = 0;
    for (const auto& [topic, piece] : readings) // as they were printed; some may have come twice
        while (next < other.Heard.size() &&
               !(other.Heard[next].first == topic && other.Heard[next].second.ends_with(piece)))
            ++next;
    EXPECT_LT(next, other.Heard.size()) << "a reading is missing, or out of order";
    TestSubscriber late(broker, "late");
    for (const auto& [topic, piece] : std::map(readings.begin(), readings.end())) // the last one of each
        EXPECT_TRUE(late.Until([&, &topic = topic] { return late.Last(topic) == other.Last(topic); }))
            << topic;
    for (auto newest = readings.end() - 4; newest != readings.end(); ++newest) // of the last round
        EXPECT_TRUE(Contains(late.Last(newest->first), newest->second));
    const Outcome kept = ProgramRun(KAVROCTL_PROGRAM).Run({"history", Path("history"), "--csv"});
    EXPECT_GT(std::ranges::count(kept.Out, '\n'), static_cast<std::ptrdiff_t>(readings.size()));
}

TEST_F(BrokerMonitor, LogsInOrSaysWhyNot) {
    const TestBroker broker("password_file passwords\n", {{"passwords", MeterPassword}});
    TestSubscriber other(broker, "other", "meter", "secret");
    const QStringList usual =
        Monitor(broker, {"--mqtt-user", "meter", "--count", "3", "--on-change", "1000"});
    const auto outcome = [&](const QStringList& more = {}) {
        return ProgramRun(KAVROCTL_PROGRAM).Run(usual + more);
    };
    const Outcome without = outcome();
    EXPECT_EQ(without.Exit, 3);
    EXPECT_EQ(without.Out, "");
    EXPECT_TRUE(Contains(without.Err, "refuses: the broker refuses the user or the password."));
    qputenv("KAVRO_MQTT_PASSWORD", "secret");
    const Outcome with = outcome();
    EXPECT_EQ(with.Exit, 0) << with.Err;
    EXPECT_EQ(std::ranges::count(with.Out, '\n'), 1 + 3 * 4) << "all are printed";
    QFile file(Path("password"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("secret\r\nnothing\n") > 0);
    file.close();
    qputenv("KAVRO_MQTT_PASSWORD", "not this one");
    EXPECT_EQ(outcome({"--mqtt-password-file", Path("password")}).Exit, 0);
    const auto heard = [&](const char* topic) {
        return std::ranges::count_if(other.Heard, [&](const auto& each) { return each.first == topic; });
    };
    EXPECT_TRUE(other.Until([&] { return heard("plant/hall/status") == 4; })) << "online and offline, twice";
    EXPECT_EQ(heard("plant/hall/1/0"), 2) << "the first one of each run";
}

TEST_F(BrokerMonitor, RefusesWrongOptions) {
    const QStringList broker = {"monitor", "--mqtt", "mqtt://host/a"};
    ExpectWrongUse({
        {{"monitor", "--on-change", "1"}, "--on-change is for a broker"},
        {{"monitor", "--mqtt", "mqtt://u:secret@host/a"}, "password in it"},
        {broker + QStringList{"--on-change", "x"}, "is no band"},
        {broker + QStringList{"--mqtt-ca", "/dev/null"}, "--mqtt-ca is for a connection with TLS"},
        {broker + QStringList{"--mqtt-password-file", "/dev/null"}, "first line is the password"},
        {broker + QStringList{"--mqtt-password-file", "/nowhere/x"}, "cannot be read"},
        {{"monitor", "--mqtt", "mqtts://host/a", "--mqtt-cert", "/dev/null"}, "belong together"},
        {broker + QStringList{"--keep", "3"}, "--keep is for a history"},
    });
    qputenv("KAVRO_MQTT_PASSWORD", "secret");
    ExpectWrongUse({{broker, "Give --mqtt-user"}});
}

} // namespace
} // namespace kavro
