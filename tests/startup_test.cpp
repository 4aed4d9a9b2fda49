// The native side composed as at start-up, over a scratch data directory, with scripted devices
// on pseudo-terminals listed by the port enumerator and opened through termios. The test plays
// the page: it only invokes commands and reads what reached the page, and reads app.db as
// another program would.

#include "devices/device_scripts.hpp"
#include "hardware/tests/support/log_capture.hpp"
#include "persistence/open_database.hpp"
#include "platform/serial/termios_port.hpp"
#include "platform/shell/invocation.hpp"
#include "platform/sql/connection.hpp"
#include "platform/testing/temp_dir.hpp"
#include "startup/initialize_app.hpp"
#include "state/json_forms.hpp"
#include "state/real_axis.hpp"
#include "support/fake_serial.hpp"
#include "support/pty_simulator.hpp"
#include "support/stored_settings.hpp"
#include "support/system_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>

namespace scalvue::integration {
namespace {

using json = nlohmann::json;
using orvex_hardware::DevicePort;
using orvex_hardware::SerialBaudRate;
using orvex_hardware::corrections::LengthMM;
using orvex_hardware::corrections::LinearAxisConfiguration;
using orvex_hardware::corrections::RatioCoefficient;
using orvex_hardware::testing::PtyScript;
using orvex_hardware::testing::PtySimulator;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::DoubleNear;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Optional;
using ::testing::SizeIs;
using ::testing::StartsWith;
namespace scripts = orvex_hardware::devices::test;

// Bound for doubles that come out of arithmetic, such as the offset 25.4 - 20 = 5.4 that a datum
// computes, where exact equality would fail on rounding.
constexpr double kTolerance = 1e-9;

// Every scripted device here echoes each command it receives and answers only at 19200 baud, the
// rate that rilvane_port and daskel_port put into the port JSON the scan is expected to report.
PtyScript device_script(scripts::Script replies) {
    PtyScript script;
    script.replies = std::move(replies);
    script.echo = true;
    // A real device answers at its own rate only; the scan tries the others in vain.
    script.baud = 19200;
    return script;
}

// Reads the whole file in binary mode, so two reads compare equal only if no byte changed.
std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The axes that the first migration seeds, as get_axes gives them.
json seeded_axes() {
    // Order matters, because get_axes is compared as a whole array: the third axis is the angle
    // axis, and it alone shows degrees.
    const char* names[] = {"X", "Y", "Angle", "Axis 4", "Axis 5", "Axis 6", "Axis 7", "Axis 8"};
    json axes = json::array();
    for (const char* name : names) {
        axes.push_back({
            {"name", name},
            {"linearConfig",
             {{"offset", 0.0},
              {"datumPreset", 0.0},
              {"scale", 1.0},
              {"angleGagePivotDistance", nullptr}}},
            {"axialConfig",
             {{"offset", 0.0},
              {"datumPreset", 90.0},
              {"scale", 1.0},
              {"angleGagePivotDistance", 215.9}}},
            {"units", std::string(name) == "Angle" ? "degrees" : "in"},
            {"precision", "3dp"},
            {"fractionalMode", "decimal"},
            {"status", {{"type", "none"}}},
            {"linearPosition", nullptr},
            {"angularPosition", nullptr},
        });
    }
    return axes;
}

// The stored settings of get_axes' axes: without status and readings.
json settings_of(json axes) {
    // Drops the live fields, so the settings of two runs compare equal whatever the devices
    // happened to report.
    for (auto& axis : axes) {
        axis.erase("status");
        axis.erase("linearPosition");
        axis.erase("angularPosition");
    }
    return axes;
}

// The JSON form of one axis configuration; the tests also use it for an axial configuration,
// passing a pivot distance, which stays null by default.
json linear_config(double offset, double datum_preset, double scale, json pivot = nullptr) {
    return {{"offset", offset},
            {"datumPreset", datum_preset},
            {"scale", scale},
            {"angleGagePivotDistance", pivot}};
}

// The default axes, as get_axes gives them.
json default_axes() {
    // Written out and parsed again, so the value has the form that a reply read back from text
    // has.
    return json::parse(state::axes_to_json(state::default_axes()).dump());
}

// The copies of app.db kept beside it under a time-stamped backup name.
std::vector<std::filesystem::path> backups_beside(const std::filesystem::path& database) {
    // A backup name is app.db, a dot, eight digits, T, six digits, Z, then an optional "-N"
    // suffix, and ".bak".
    const std::regex pattern(R"(app\.db\.\d{8}T\d{6}Z(-\d+)?\.bak)");
    std::vector<std::filesystem::path> found;
    // Looks only at the siblings of app.db, not at subdirectories.
    for (const auto& entry : std::filesystem::directory_iterator(database.parent_path())) {
        if (std::regex_match(entry.path().filename().string(), pattern)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// What the fatal path did, seen from the worker thread that took it.
struct FatalRecord {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> dialogs;
    std::vector<int> exits;
};

// Each test gets a fresh data home and two scripted devices on ptys, a receiver and a multiplexer.
// The fake enumerator lists both unless the test body changes the list.
class StartupTest : public ::testing::Test {
  protected:
    StartupTest() {
        // Both ports are listed as being of unknown kind, so the scan has to find each one's
        // family and firmware by talking to it.
        enumerator->set_ports({platform::serial::PortInfo::unknown(rilvane.port_name()),
                               platform::serial::PortInfo::unknown(daskel.port_name())});
    }

    // Built anew for each run, with the same enumerator and the same data home, so a second run in
    // one test finds what the first one stored.
    startup::StartupOptions options() const {
        startup::StartupOptions options;
        // The XDG rules themselves, over a data home of the test's own.
        options.data_directory = [home = data_home.path().string()] {
            return startup::data_directory_from(home.c_str(), nullptr);
        };
        options.enumerator = enumerator;
        options.opener = std::make_shared<platform::serial::TermiosOpener>();
        return options;
    }

    // The path that the XDG data directory yields for this data home; the first test checks that
    // start-up creates the file exactly here.
    std::filesystem::path database() const { return data_home / "com.tarvimox.Scalvue" / "app.db"; }

    // Replaces app.db with the one a first start makes, edited as another program or a hand
    // would; returns its bytes.
    std::string stored_database(const std::string& edit) const {
        // Removing the whole directory makes open_database do a first start, creating and
        // migrating app.db, before the edit is applied through a connection of its own.
        std::filesystem::remove_all(database().parent_path());
        EXPECT_TRUE(persistence::open_database(database().parent_path()).has_value());
        auto connection = platform::sql::Connection::open(database());
        EXPECT_TRUE(connection);
        if (connection) {
            auto done = connection->execute_script(edit);
            // gtest builds the streamed message only when the expectation fails, so error() is
            // read only from a failed result.
            EXPECT_TRUE(done) << edit << ": " << done.error().message;
        }
        return bytes_of(database());
    }

    // The JSON that the page receives for the receiver. The firmware text "2.10" must match what
    // the scripted replies report in the scan.
    json rilvane_port() const {
        return state::device_port_to_json(
            DevicePort::rilvane_v4(rilvane.port_name(), SerialBaudRate::B19200, "2.10"));
    }
    json daskel_port() const {
        return state::device_port_to_json(
            DevicePort::daskel_v3(daskel.port_name(), SerialBaudRate::B19200, "1.4"));
    }

    // Runs a port poll until its scan has reported, then stops it, as the page's connection
    // dialog does; connecting by name needs the scanned list.
    static bool scan_ports(SystemRun& run) {
        // stop_task is given the same id as the refresh channel, as the first test does with 7.
        const auto poll = run.start("poll_available_ports",
                                    {{"onRefresh", "__CHANNEL__:1"}, {"onError", "__CHANNEL__:2"}});
        // Two messages come: the cached list first, then what the scan found.
        const bool scanned = eventually([&] { return run.page().channel_messages().size() >= 2; });
        const bool stopped = run.invoke("stop_task", {{"id", 1}}).has_value();
        const auto ended = run.await_settle(poll);
        // True only if the scan reported, the stop was accepted, and the task then settled
        // successfully.
        return scanned && stopped && ended && ended->ok;
    }

    platform::testing::TempDir data_home;
    // Declared before any run, so the devices outlive the hardware task that holds their ports.
    PtySimulator rilvane{device_script(scripts::rilvane_v4_script())};
    PtySimulator daskel{device_script(scripts::daskel_v3_script())};
    // Shared, so every run of a test enumerates through this one object, and set_ports in a test
    // body changes what the later runs see.
    std::shared_ptr<orvex_hardware::testing::FakeEnumerator> enumerator =
        std::make_shared<orvex_hardware::testing::FakeEnumerator>();
};

// The linear reading of a position event, or NaN for any other event.
double linear_of(const std::optional<json>& event, std::size_t axis) {
    // A wrong event is reported as a failure and yields NaN, which no DoubleNear matcher accepts,
    // so the check that follows fails too instead of reading a missing field.
    if (!event || (*event)["axis"] != axis || !(*event)["linear"].is_number() ||
        !(*event)["angular"].is_null()) {
        ADD_FAILURE() << "not a linear position of axis " << axis << ": "
                      << (event ? event->dump() : "no event");
        return std::nan("");
    }
    return (*event)["linear"].get<double>();
}

TEST_F(StartupTest, AFreshStartServesTheSeededSettingsLivePositionsAndStoresEveryChange) {
    SystemRun run(options());
    ASSERT_TRUE(run.wait_until_started());
    ASSERT_TRUE(std::filesystem::exists(database()));

    // A fresh database holds the seeded axes, three axes shown, and no default port, so nothing is
    // connected.
    EXPECT_EQ(run.invoke("get_axes"), seeded_axes());
    EXPECT_EQ(run.invoke("get_number_axes_shown"), json(3));
    EXPECT_EQ(run.invoke("get_default_port"), json(nullptr));
    EXPECT_EQ(run.invoke("get_connected_port"), json(nullptr));

    // Nothing was scanned at start (no default port), so the poll sends the empty cache first,
    // then what its scan found.
    const auto poll = run.start("poll_available_ports",
                                {{"onRefresh", "__CHANNEL__:7"}, {"onError", "__CHANNEL__:8"}});
    ASSERT_TRUE(eventually([&] { return run.page().channel_messages().size() >= 2; }));
    const auto lists = run.page().channel_messages();
    // The poll sends its cache first, which is empty because nothing was scanned yet.
    EXPECT_EQ(lists[0], (FakePage::ChannelMessage{7, "[]"}));
    EXPECT_EQ(json::parse(lists[1].json), json({rilvane_port(), daskel_port()}));
    EXPECT_EQ(run.invoke("stop_task", {{"id", 7}}), json(nullptr));
    const auto poll_end = run.await_settle(poll);
    ASSERT_TRUE(poll_end);
    EXPECT_TRUE(poll_end->ok);

    // Connecting by name only works because the poll above filled the list of scanned ports.
    EXPECT_EQ(run.invoke("connect_to_port", {{"port", rilvane.port_name()}}), json(nullptr));
    // The name is new, so the default port changes before the connected port is announced.
    EXPECT_EQ(run.next_event("default-port-changed"), json({{"port", rilvane.port_name()}}));
    EXPECT_EQ(run.next_event("connected-port-changed"), json({{"port", rilvane_port()}}));

    // Axis 2 of the receiver is axis 1 here; it shows inches, but events carry millimetres.
    rilvane.send_line("12.5\tMM\t2");
    EXPECT_EQ(run.next_event("axis-position-changed"),
              json({{"axis", 1}, {"linear", 12.5}, {"angular", nullptr}}));

    // Datum: the axis reads its preset at the raw position it had, and moves on from there.
    EXPECT_EQ(run.invoke("update_axis_linear_config",
                         {{"axisIndex", 0}, {"linearConfig", linear_config(0, 25.4, 2)}}),
              json(nullptr));
    EXPECT_EQ(run.next_event("axis-linear-config-changed"),
              json({{"axis", 0}, {"linear_config", linear_config(0, 25.4, 2)}}));
    // Raw 10 mm with scale 2 and offset 0 reads 10 × 2 = 20.
    rilvane.send_line("10.0\tMM\t1");
    EXPECT_THAT(linear_of(run.next_event("axis-position-changed"), 0), DoubleNear(20, kTolerance));
    EXPECT_EQ(run.invoke("datum_axis", {{"axisIndex", 0}}), json(nullptr));
    const auto datum = run.next_event("axis-linear-config-changed");
    ASSERT_TRUE(datum);
    // The new offset is the preset minus the current reading: 25.4 - 20 = 5.4.
    EXPECT_THAT((*datum)["linear_config"]["offset"].get<double>(), DoubleNear(5.4, kTolerance));
    // The datum also reports the position again at the same raw 10 mm: 20 + 5.4 = 25.4.
    EXPECT_THAT(linear_of(run.next_event("axis-position-changed"), 0),
                DoubleNear(25.4, kTolerance));
    // Raw 11 mm now reads 11 × 2 + 5.4 = 27.4.
    rilvane.send_line("11.0\tMM\t1");
    EXPECT_THAT(linear_of(run.next_event("axis-position-changed"), 0),
                DoubleNear(27.4, kTolerance));

    EXPECT_EQ(run.invoke("update_axis_name", {{"axisIndex", 1}, {"name", "Spindle"}}),
              json(nullptr));
    EXPECT_EQ(run.invoke("update_axis_units", {{"axisIndex", 1}, {"units", "mm"}}), json(nullptr));
    EXPECT_EQ(run.invoke("update_axis_precision", {{"axisIndex", 1}, {"precision", "1dp"}}),
              json(nullptr));
    EXPECT_EQ(run.invoke("update_number_axes_shown", {{"numberAxesShown", 5}}), json(nullptr));

    // The worker writes in the order the changes were made: once the last is in the file, so
    // is every one before it.
    ASSERT_TRUE(eventually([&] { return stored_config(database(), "number_axes_shown") == "5"; }));
    // The default port was stored when the connection was made, and the scan's port name is what
    // gets stored.
    EXPECT_EQ(stored_config(database(), "default_port"), rilvane.port_name());
    const auto axes = stored_axes(database());
    ASSERT_EQ(axes.size(), 8u);
    EXPECT_EQ(axes[0].name, "X");
    EXPECT_THAT(axes[0].linear_offset, DoubleNear(5.4, kTolerance));
    EXPECT_EQ(axes[0].linear_datum_preset, 25.4);
    EXPECT_EQ(axes[0].linear_scale, 2.0);
    // The datum changes only the offset: the linear pivot distance stays null, as seeded.
    EXPECT_EQ(axes[0].linear_angle_gage_pivot_distance, std::nullopt);
    EXPECT_EQ(axes[1].name, "Spindle");
    EXPECT_EQ(axes[1].units, "mm");
    EXPECT_EQ(axes[1].precision, "1dp");
    EXPECT_EQ(axes[1].fractional_mode, "decimal");
    EXPECT_EQ(axes[2].name, "Angle");
    // The Angle axis keeps its seeded axial pivot distance, untouched by the changes above.
    EXPECT_THAT(axes[2].axial_angle_gage_pivot_distance, Optional(DoubleNear(215.9, kTolerance)));
}

TEST_F(StartupTest, ARestartRestoresEverySettingAndReconnectsTheSavedPort) {
    json settings_before;
    {
        SystemRun first(options());
        ASSERT_TRUE(first.wait_until_started());
        ASSERT_TRUE(scan_ports(first));
        ASSERT_EQ(first.invoke("connect_to_port", {{"port", daskel.port_name()}}), json(nullptr));
        ASSERT_EQ(first.next_event("connected-port-changed"), json({{"port", daskel_port()}}));

        // Each update command is used once, on different axes, so a setting that is lost on
        // restart shows up as a difference. The axial change gives axis 2 a pivot distance of 300,
        // which the second run needs for its angle reading.
        const std::pair<const char*, json> changes[] = {
            {"update_axis_name", {{"axisIndex", 2}, {"name", "Rotary table"}}},
            {"update_axis_axial_config",
             {{"axisIndex", 2}, {"axialConfig", linear_config(0, 90, 1, 300.0)}}},
            {"update_axis_units", {{"axisIndex", 3}, {"units", "ft"}}},
            {"update_axis_precision", {{"axisIndex", 4}, {"precision", "2dp"}}},
            {"update_axis_fractional_mode", {{"axisIndex", 0}, {"fractionalMode", "32nds"}}},
            {"update_axis_linear_config",
             {{"axisIndex", 5}, {"linearConfig", linear_config(1.5, 3, 0.5)}}},
            {"update_number_axes_shown", {{"numberAxesShown", 7}}},
        };
        for (const auto& [command, args] : changes) {
            EXPECT_EQ(first.invoke(command, args), json(nullptr)) << command;
        }
        // Waiting for the last change to reach the file before the first run ends means the second
        // run reads all seven changes.
        ASSERT_TRUE(
            eventually([&] { return stored_config(database(), "number_axes_shown") == "7"; }));
        const auto axes = first.invoke("get_axes");
        ASSERT_TRUE(axes);
        settings_before = settings_of(*axes);
    }
    // Without this, a restore that loaded only the seeded rows would still pass.
    EXPECT_NE(settings_before, settings_of(seeded_axes()));

    SystemRun second(options());
    // The saved port is present, so the start-up connects to it by itself.
    EXPECT_EQ(second.next_event("connected-port-changed"), json({{"port", daskel_port()}}));
    ASSERT_TRUE(second.wait_until_started());
    const auto axes = second.invoke("get_axes");
    ASSERT_TRUE(axes);
    EXPECT_EQ(settings_of(*axes), settings_before);
    EXPECT_EQ(second.invoke("get_number_axes_shown"), json(7));
    EXPECT_EQ(second.invoke("get_default_port"), json(daskel.port_name()));
    EXPECT_EQ(second.invoke("get_connected_port"), daskel_port());
    // The same name again: no default-port change to announce.
    EXPECT_EQ(second.event_count("default-port-changed"), 0u);

    // The restored angle gauge turns the multiplexer's third axis into an angle.
    daskel.send_line("12.5\t3");
    // The expected angle comes from the correction library itself, fed the restored axial settings
    // and the reading, each divided by a thousand: preset 90 becomes 0.090, pivot 300 becomes
    // 0.300, and 12.5 becomes 0.0125.
    auto gauge =
        LinearAxisConfiguration{LengthMM{0}, LengthMM{0.090}, RatioCoefficient{1}, LengthMM{0.300}};
    // std::get throws if apply gives anything but an angle, and that fails the test.
    const auto angle = std::get<orvex_hardware::corrections::AngleDegrees>(gauge.apply(0.0125));
    const auto position = second.next_event("axis-position-changed");
    ASSERT_TRUE(position);
    EXPECT_EQ((*position)["axis"], 2);
    EXPECT_EQ((*position)["linear"], nullptr);
    // The library's value is multiplied by kDegreesPerRadian to give the degrees that the event
    // carries.
    EXPECT_THAT((*position)["angular"].get<double>(),
                DoubleNear(angle.value * state::kDegreesPerRadian, kTolerance));
}

// Texts that the CHECKs of `axes` forbid, as a hand edit or another program writes them; the
// stored port and number of axes shown stay good.
constexpr const char* kSettingsAroundABadRow =
    "PRAGMA ignore_check_constraints = ON;"
    "UPDATE axes SET name = 'Spindle', units = 'mm' WHERE axis_index = 0;"
    "INSERT INTO app_config (key, value) VALUES ('default_port', 'COM9');"
    "UPDATE app_config SET value = '5' WHERE key = 'number_axes_shown';";

// In each case a single axis value breaks its check. The axes table alone falls back to the
// defaults, while the port and the number of axes shown still load from the same file.
TEST_F(StartupTest, AxisRowsThatBreakTheirChecksFallBackToTheDefaultAxesAndKeepTheFile) {
    struct Case {
        const char* what;
        const char* edit;
        const char* error;
    };
    const Case cases[] = {
        {"units", "UPDATE axes SET units = 'FT' WHERE axis_index = 3", "Invalid units: FT"},
        {"precision", "UPDATE axes SET precision = ' 3dp' WHERE axis_index = 1",
         "Invalid precision:  3dp"},
        {"fractional mode", "UPDATE axes SET fractional_mode = '16THS' WHERE axis_index = 7",
         "Invalid fractional mode: 16THS"},
    };
    // No device present: the stored port is looked for, and not found.
    enumerator->set_ports({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The shared edits end in ';', so the case's statement can be appended directly.
        const std::string before = stored_database(std::string(kSettingsAroundABadRow) + c.edit);

        // The capture starts before the run, so the start-up log is caught.
        scalvue::testing::LogCapture log;
        SystemRun run(options());
        ASSERT_TRUE(run.wait_until_started());
        EXPECT_EQ(run.invoke("get_axes"), default_axes());
        // COM9 is stored but no device is present; get_default_port still reports the stored name.
        EXPECT_EQ(run.invoke("get_default_port"), json("COM9"));
        EXPECT_EQ(run.invoke("get_number_axes_shown"), json(5));
        EXPECT_THAT(log.lines(),
                    Contains(std::string("ERROR WARNING: Failed to load axes, using defaults: ") +
                             c.error));
        // A fallback for the axes never counts as an unusable database.
        EXPECT_THAT(log.lines(), Not(Contains(HasSubstr("Moved an unusable database aside"))));
        // The file stays as it was, in its place: no fallback is written, nothing moved aside.
        EXPECT_TRUE(bytes_of(database()) == before);
        EXPECT_THAT(backups_beside(database()), SizeIs(0));
    }
}

// The defaults are served, but nothing is written at start-up. The first axis change writes the
// default rows with that change, and only after it has kept a copy of the rows that were there.
TEST_F(StartupTest, AfterAnAxesFallbackTheFirstAxisChangeKeepsACopyOfTheStoredRowsFirst) {
    struct Case {
        const char* what;
        const char* edit;
    };
    const Case cases[] = {
        {"one bad row", "UPDATE axes SET units = 'FT' WHERE axis_index = 3"},
        {"a wrong row count", "DELETE FROM axes WHERE axis_index = 6"},
        {"an infinite offset", "UPDATE axes SET linear_offset = 1e999 WHERE axis_index = 2"},
    };
    enumerator->set_ports({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // stored_database removes the whole directory, so no backup from an earlier case is left
        // to spoil the count of one.
        const std::string before = stored_database(std::string(kSettingsAroundABadRow) + c.edit);
        // Read before the run, so this is what the copy must hold.
        const auto stored_before = stored_axes(database());

        scalvue::testing::LogCapture log;
        SystemRun run(options());
        ASSERT_TRUE(run.wait_until_started());
        ASSERT_EQ(run.invoke("get_axes"), default_axes());
        EXPECT_TRUE(bytes_of(database()) == before) << "a fallback value was written at start-up";

        ASSERT_EQ(run.invoke("update_axis_name", {{"axisIndex", 0}, {"name", "Changed"}}),
                  json(nullptr));
        ASSERT_TRUE(eventually([&] {
            const auto axes = stored_axes(database());
            return !axes.empty() && axes[0].name == "Changed";
        }));
        // The row now holds the default axis with the change; the copy holds what was stored.
        EXPECT_EQ(stored_axes(database())[0].axial_angle_gage_pivot_distance, 85.75);
        const auto kept = backups_beside(database());
        ASSERT_THAT(kept, SizeIs(1));
        EXPECT_EQ(stored_axes(kept[0]), stored_before);
        // The copy also holds the name set by the shared edits, as it was before the fallback.
        EXPECT_EQ(stored_axes(kept[0])[0].name, "Spindle");
        EXPECT_THAT(log.lines(), Contains(AllOf(StartsWith("WARN Copied the database aside"),
                                                HasSubstr(kept[0].filename().string()))));

        // Once kept, later changes are written without another copy.
        ASSERT_EQ(run.invoke("update_axis_name", {{"axisIndex", 1}, {"name", "Again"}}),
                  json(nullptr));
        ASSERT_TRUE(eventually([&] {
            const auto axes = stored_axes(database());
            return axes.size() > 1 && axes[1].name == "Again";
        }));
        // The second change is in the file, and the count of copies is still one.
        EXPECT_THAT(backups_beside(database()), SizeIs(1));
    }
}

// Once a change has been written after a fallback, the file holds a whole valid table: even the
// seven-row case has eight rows again, and the next start loads it without a fallback.
TEST_F(StartupTest, AChangeAfterAnAxesFallbackIsWhatTheNextStartLoads) {
    struct Case {
        const char* what;
        const char* edit;
    };
    const Case cases[] = {
        {"seven axis rows", "DELETE FROM axes WHERE axis_index = 6"},
        {"a value outside its check", "UPDATE axes SET units = 'FT' WHERE axis_index = 3"},
    };
    enumerator->set_ports({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stored_database(std::string(kSettingsAroundABadRow) + c.edit);
        {
            SystemRun run(options());
            ASSERT_TRUE(run.wait_until_started());
            ASSERT_EQ(run.invoke("get_axes"), default_axes());
            ASSERT_EQ(run.invoke("update_axis_name", {{"axisIndex", 0}, {"name", "Changed"}}),
                      json(nullptr));
            ASSERT_TRUE(eventually([&] {
                const auto axes = stored_axes(database());
                return !axes.empty() && axes[0].name == "Changed";
            }));
        }
        scalvue::testing::LogCapture log;
        SystemRun again(options());
        ASSERT_TRUE(again.wait_until_started());
        // What the next start shows is the default axes with the one change, not the rows that
        // were stored before the fallback.
        auto shown = default_axes();
        shown[0]["name"] = "Changed";
        EXPECT_EQ(again.invoke("get_axes"), shown);
        EXPECT_THAT(log.lines(), Not(Contains(HasSubstr("Failed to load axes"))));
    }
}

TEST_F(StartupTest, ADatabaseLockedByAnotherProgramTakesTheFatalPathAndStaysByteForByte) {
    {
        // The first run only creates and migrates app.db before it ends.
        SystemRun first(options());
        ASSERT_TRUE(first.wait_until_started());
    }
    auto holder = platform::sql::Connection::open(database());
    ASSERT_TRUE(holder);
    // The transaction is never committed, and holder stays open to the end of the test, so the
    // lock is held throughout the run.
    ASSERT_TRUE(holder->execute_script(
        "BEGIN EXCLUSIVE; UPDATE axes SET name = 'held' WHERE axis_index = 0;"));
    const std::string before = bytes_of(database());
    // Counting the entries in the directory shows that the failed start leaves no new file beside
    // app.db.
    const auto names_before =
        std::distance(std::filesystem::directory_iterator(database().parent_path()), {});

    auto record = std::make_shared<FatalRecord>();
    auto fatal_options = options();
    // A short busy timeout makes the locked database fail quickly instead of making the test wait.
    fatal_options.database.busy_timeout = std::chrono::milliseconds(50);
    // The dialog and the exit only record what they were given, so the test process survives the
    // fatal path and can inspect it.
    fatal_options.fatal.show_error_dialog = [record](const std::string& title,
                                                     const std::string& text) {
        std::lock_guard lock(record->mutex);
        record->dialogs.emplace_back(title, text);
    };
    fatal_options.fatal.exit = [record](int status) {
        std::lock_guard lock(record->mutex);
        record->exits.push_back(status);
    };

    scalvue::testing::LogCapture log;
    ::testing::internal::CaptureStderr();
    SystemRun run(std::move(fatal_options));
    // The recorded exit is the sign that the fatal path has finished, and only then is the
    // captured stderr read.
    const bool exited = eventually([&] {
        std::lock_guard lock(record->mutex);
        return !record->exits.empty();
    });
    const std::string stderr_text = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(exited);

    EXPECT_EQ(stderr_text, "FATAL: Failed to initialize database: database is locked\n");
    EXPECT_THAT(log.lines(), Contains("ERROR FATAL: Failed to initialize database: database is "
                                      "locked"));
    {
        std::lock_guard lock(record->mutex);
        EXPECT_EQ(
            record->dialogs,
            (std::vector<std::pair<std::string, std::string>>{
                {"Initialization Error", "Failed to initialize database:\ndatabase is locked"}}));
        // Exactly one dialog and one exit, with status 1.
        EXPECT_EQ(record->exits, std::vector<int>{1});
    }
    EXPECT_EQ(bytes_of(database()), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(database().parent_path()), {}),
              names_before);

    // Nothing was registered: the page's commands keep being refused.
    const auto refused = run.await_settle(run.start("get_axes"));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(refused->json,
              json(platform::shell::state_not_managed_text("state", "get_axes")).dump());
}

}  // namespace
}  // namespace scalvue::integration
