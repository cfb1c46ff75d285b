#include "ports/mqtt_destination.h"

#include "link/number_text.h"
#include "link/runtime_failure.h"
#include "support/test_broker.h"
#include "terminal/test_folder.h"

#include <gtest/gtest.h>

namespace kavro {
namespace {

constexpr std::int64_t StartMs = 1'772'460'309'120; // 2026-03-02T14:05:09.120Z

// A reading of channel 0 of the module at address 5.
SpoolRow Row(std::int64_t id, double number) {
    return {id, StartMs + id, 5, "8250", "0", number, ShortestText(number), "V", "ok"};
}

enum class Came { In, Refused, Away };

// What came of an operation, with the reason in words.
template <class Operation>
std::pair<Came, std::string> OutcomeOf(Operation operation) {
    try {
        operation();
    } catch (const DestinationRefused& failure) {
        return {Came::Refused, failure.what()};
    } catch (const DestinationAway& failure) {
        return {Came::Away, failure.what()};
    }
    return {Came::In, ""};
}

struct MqttTest : testing::Test {
    MqttDestination Made(const MqttChoice& choice, std::optional<OnChangeRule> onChange = {}) {
        return {choice, {"hall", onChange, Board}};
    }

    std::shared_ptr<DescriptionBoard> Board = std::make_shared<DescriptionBoard>();
    static constexpr std::int64_t Lost = 7;
};

TEST_F(MqttTest, PublishesReadingsAndWhatBelongsToThem) {
    TestBroker broker;
    TestSubscriber other(broker);
    Board->Put({5, "8250", "A1.0", "", {{"0", "V", ""}}});
    {
        MqttDestination destination = Made(ParseMqttAddress(broker.Address()));
        destination.Connect(Lost);
        std::vector<SpoolRow> rows;
        for (int row = 1; row <= 100; ++row)
            rows.push_back(Row(row, row));
        EXPECT_EQ(destination.Send(rows), 100);
        destination.SendGaps({}, 12);
        Board->Put({6, "8260", "", "", {}});
        destination.Idle();
        EXPECT_TRUE(other.Until([&] { return Contains(other.Last("plant/hall/6"), "8260"); }));
        EXPECT_EQ(other.Last("plant/hall/status"), "online");
        destination.Close();
        EXPECT_TRUE(other.Hears("plant/hall/status", "offline"));
    }
    std::vector<std::string> values;
    for (const auto& [topic, payload] : other.Heard)
        if (topic == "plant/hall/5/0")
            values.push_back(payload);
    ASSERT_EQ(values.size(), 100U);
    for (std::size_t value = 0; value < values.size(); ++value)
        EXPECT_TRUE(Contains(values[value], "{\"value\":" + std::to_string(value + 1) + ",")) << "in order";

    broker.End(); // what is retained is there for others, too
    broker.Start();
    TestSubscriber late(broker, "late");
    const std::pair<const char*, std::string> retained[] = {
        {"plant/hall/5/0", ValueJson({100.0, "100", "V", "ok", StartMs + 100})},
        {"plant/hall/5", DescriptionJson({5, "8250", "A1.0", "", {{"0", "V", ""}}})},
        {"plant/hall/status", "offline"},
        {"plant/hall/dropped", "12"}};
    for (const auto& [topic, payload] : retained)
        EXPECT_TRUE(late.Hears(topic, payload)) << topic;
}

TEST_F(MqttTest, AConnectionThatIsCutOffIsToldByTheBroker) {
    TestBroker broker;
    TestSubscriber other(broker);
    std::optional<MqttDestination> destination;
    const MqttChoice choice = ParseMqttAddress(broker.Address());
    destination.emplace(choice, MqttLine{"hall", {}, Board});
    destination->Connect(Lost);
    EXPECT_TRUE(other.Hears("plant/hall/status", "online"));
    destination.reset();
    EXPECT_TRUE(other.Hears("plant/hall/status", "offline"));

    MqttDestination one = Made(choice), two = Made(choice);
    std::string last;
    for (int turn = 0; turn < 3; ++turn) {
        one.Connect(Lost);
        two.Connect(Lost);
        last = OutcomeOf([&] { one.Send({Row(1, 1)}); }).second;
    }
    EXPECT_TRUE(Contains(last, "another program"));
}

TEST_F(MqttTest, ABrokerThatComesBackGetsEverythingAnew) {
    TestBroker broker;
    MqttDestination destination = Made(ParseMqttAddress(broker.Address()), OnChangeRule{0.5});
    destination.Connect(Lost);
    EXPECT_EQ(destination.Send({Row(1, 1), Row(2, 1.2)}), 2);
    broker.Kill();
    EXPECT_EQ(OutcomeOf([&] { destination.Send({Row(3, 2)}); }).first, Came::Away);
    const auto refused = OutcomeOf([&] { destination.Connect(Lost); });
    EXPECT_EQ(refused.first, Came::Away);
    EXPECT_TRUE(Contains(refused.second, "Connection refused"));
    broker.Start();
    TestSubscriber other(broker, "late");
    destination.Connect(Lost);
    EXPECT_EQ(destination.Send({Row(3, 2), Row(4, 2.2), Row(5, 3)}), 5);
    EXPECT_TRUE(other.Hears("plant/hall/5/0", ValueJson({3.0, "3", "V", "ok", StartMs + 5})));
    EXPECT_EQ(std::ranges::count(other.Heard, "plant/hall/5/0", &std::pair<std::string, std::string>::first),
              2);
}

// Certificates of a CA of their own, and of another one, made once.
class CertifiedTest : public MqttTest {
protected:
    static void SetUpTestSuite() {
        Folder = std::make_unique<TestFolder>();
        Folder->Write("server.ext", "subjectAltName=IP:127.0.0.1\n");
        Folder->Write("other.ext", "subjectAltName=DNS:elsewhere\n");
        Folder->Write("client.ext", "extendedKeyUsage=clientAuth\n");
        for (const char* ca : {"ca", "stranger"})
            Run("req -x509 " + NewKey(ca) + " -out " + Folder->Path(std::string(ca) + ".crt") + " -days 2");
        for (const std::string name : {"server", "other", "client"}) {
            const std::string path = Folder->Path(name);
            Run("req " + NewKey(name) + " -out " + path + ".csr");
            std::string sign = "x509 -req -CAcreateserial -days 2";
            for (const auto& [option, file] : {std::pair(" -in ", path + ".csr"),
                                               {" -CA ", Folder->Path("ca.crt")},
                                               {" -CAkey ", Folder->Path("ca.key")},
                                               {" -extfile ", path + ".ext"},
                                               {" -out ", path + ".crt"}})
                sign.append(option).append(file);
            Run(sign);
        }
    }
    static void TearDownTestSuite() { Folder.reset(); }

    static std::string NewKey(const std::string& name) {
        return "-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=" + name + " -keyout " +
               Folder->Path(name + ".key");
    }

    static void Run(const std::string& arguments) {
        QProcess openssl;
        openssl.start("openssl", QString::fromStdString(arguments).split(' '));
        ASSERT_TRUE(openssl.waitForFinished(BrokerPatienceMs) && openssl.exitCode() == 0)
            << arguments << openssl.readAllStandardError().toStdString();
    }

    static std::string Settings(const std::string& server, const char* more = "") {
        return "allow_anonymous true\ncafile " + Folder->Path("ca.crt") + "\ncertfile " +
               Folder->Path(server + ".crt") + "\nkeyfile " + Folder->Path(server + ".key") + "\n" + more;
    }

    // What becomes of a connection with these files, of which some may be missing.
    std::pair<Came, std::string> Tried(const TestBroker& broker, const char* scheme, const char* ca = "",
                                       const char* certificate = "", const char* key = "") {
        MqttChoice choice = ParseMqttAddress(broker.Address(scheme));
        const auto path = [](const char* name) { return *name ? Folder->Path(name) : std::string(); };
        choice.CaFile = path(ca);
        choice.CertFile = path(certificate);
        choice.KeyFile = path(key);
        return OutcomeOf([&] { Made(choice).Connect(Lost); });
    }

    static inline std::unique_ptr<TestFolder> Folder;
};

TEST_F(CertifiedTest, TrustsWhomItIsTold) {
    TestBroker broker(Settings("server")), other(Settings("other")), plain,
        strict(Settings("server", "require_certificate true\n"));
    EXPECT_EQ(Tried(broker, "mqtts", "ca.crt").second, "");
    EXPECT_EQ(Tried(strict, "mqtts", "ca.crt", "client.crt", "client.key").second, "");
    const struct {
        std::pair<Came, std::string> Outcome;
        Came Expected;
        const char* Piece;
    } cases[] = {
        {Tried(broker, "mqtts"), Came::Refused, "not trusted"},
        {Tried(broker, "mqtts", "stranger.crt"), Came::Refused, "not trusted"},
        {Tried(broker, "mqtts", "ca.key"), Came::Refused, "--mqtt-ca has no certificate"},
        {Tried(other, "mqtts", "ca.crt"), Came::Refused, "for another name"},
        {Tried(strict, "mqtts", "ca.crt"), Came::Refused, "wants a certificate"},
        {Tried(strict, "mqtts", "ca.crt", "client.crt", "server.key"), Came::Refused,
         "belongs to the certificate"},
        {Tried(plain, "mqtts", "ca.crt"), Came::Away, "TLS"},
        {Tried(broker, "mqtt"), Came::Away, "mqtts://"},
    };
    for (const auto& [outcome, expected, piece] : cases) {
        EXPECT_EQ(outcome.first, expected) << piece;
        EXPECT_TRUE(Contains(outcome.second, piece));
    }
}

TEST_F(MqttTest, NeedsTheRightToPublish) {
    TestBroker broker("password_file passwords\nacl_file rights\n",
                      {{"passwords", MeterPassword}, {"rights", "user meter\ntopic write plant/hall/#\n"}});
    MqttChoice choice = ParseMqttAddress(broker.Address());
    choice.User = "meter";
    choice.Password = "secret";
    EXPECT_EQ(OutcomeOf([&] { Made(choice).Connect(Lost); }).second, "");
    choice.Prefix = "elsewhere";
    const auto [came, reason] = OutcomeOf([&] { Made(choice).Connect(Lost); });
    EXPECT_EQ(came, Came::Refused);
    EXPECT_TRUE(Contains(reason, "give the right there"));
}

TEST_F(MqttTest, SpeaksAsOldBrokersDo) {
    std::string versions;
    TcpPeer broker([&](TcpPeer& peer) {
        const char version = peer.Hear().at(8); // in front of it the length and "MQTT"
        versions += version;
        peer.Say(version == 5 ? std::string("\x20\x02\x00\x01", 4) : std::string("\x20\x02\x00\x00", 4));
        peer.Hear();
    });
    const MqttChoice choice = {.Host = "127.0.0.1", .Port = broker.Port, .Prefix = "plant"};
    const MqttConnection connection(choice, "client", {"plant/hall/status", "offline"});
    EXPECT_EQ(versions, "\x05\x04");
}

TEST(MqttAddress, IsReadOrRefusedWithoutThePassword) {
    const MqttChoice choice = ParseMqttAddress("MQTTS://[fe80::1]/a/b");
    EXPECT_EQ(PlaceOf(choice) + choice.Prefix, "[fe80::1]:8883a/b");
    EXPECT_TRUE(choice.Tls);
    const std::pair<const char*, const char*> cases[] = {{"mqtt://u:secret@host/a", "password in it"},
                                                         {"mqtt://u:se/cret@host/a", "password in it"},
                                                         {"mqtt://u@host/a", "--mqtt-user"},
                                                         {"http://host/a", "no address of a broker"},
                                                         {"host", "no address of a broker"},
                                                         {"mqtt://host", "prefix"},
                                                         {"mqtt://host/", "prefix"},
                                                         {"mqtt:///a", "needs a host"},
                                                         {"mqtt://host:0/a", "port number"},
                                                         {"mqtt://host/a/#", "cannot begin a topic"}};
    for (const auto& [address, piece] : cases) {
        const std::string text = FailureText([&, address = address] { ParseMqttAddress(address); });
        EXPECT_TRUE(Contains(text, piece));
        EXPECT_EQ(text.find("cret"), std::string::npos) << text;
    }
}

} // namespace
} // namespace kavro
