/*
 * Tests the serial link layer against FakePort, a scripted device that counts reads, writes and
 * drains. take_line finds a complete line and trims it without consuming anything. ReceiveBuffer
 * keeps a size bound and, after an overflow, discards the rest of the line the drop cut.
 * read_available gathers input until a line is complete or the port goes quiet. query writes,
 * drains and then reads in passes, giving each complete line to a parser until it answers, fails,
 * or the passes run out with kQueryTimeout. SteppingClock stands in for the query's clock, so pass
 * limits are tested without real waiting.
 */
#include "orvex_hardware/link.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/fake_port.hpp"
#include "support/printers.hpp"

namespace {

using namespace orvex_hardware;
using orvex_hardware::testing::FakePort;

// kQueryTimeout is compared whole against query's result, so its kind and message must match
// exactly what query builds when its passes run out.
const IoError kVanished = platform::serial::io_error_from_errno(5);
const SerialError kQueryTimeout =
    IoError{IoErrorKind::TimedOut, "Timeout waiting for firmware version response"};

using namespace std::chrono_literals;

// Moves on by `step` each time the query reads it, so that a test sets how long the query's
// passes last without waiting them out.
class SteppingClock {
  public:
    // step_ is how far the clock moves on each reading. A test picks it to control how much time
    // each of the query's clock readings appears to take.
    explicit SteppingClock(std::chrono::milliseconds step) : step_(step) {}
    // The returned clock advances now_ before returning it, so the first reading is kStart plus
    // one step. The lambda captures this, so the SteppingClock must outlive any query that uses
    // the reader.
    QueryClock reader() {
        return [this] { return now_ += step_; };
    }
    // Equal to the number of readings so far times step_. Tests use it to bound how long the
    // query's passes would have lasted.
    std::chrono::steady_clock::duration elapsed() const { return now_ - kStart; }

  private:
    // The default time point. Only differences from it are ever used.
    static constexpr std::chrono::steady_clock::time_point kStart{};
    std::chrono::milliseconds step_;
    std::chrono::steady_clock::time_point now_ = kStart;
};

// Fills the buffer through append, so the same limit and discard rules apply as for bytes from a
// device read.
ReceiveBuffer buffer_with(std::string_view bytes) {
    ReceiveBuffer buffer;
    buffer.append(bytes);
    return buffer;
}

// A parser that answers the value after "Echo Mode = ", fails on "Echo Mode = ?" and does not
// recognise anything else.
ParseResult<std::string> echo_mode(std::string_view line) {
    // Three outcomes drive the query. An empty optional means "not this line, keep reading", an
    // error means the line was recognised but is bad, and a value is the answer.
    constexpr std::string_view kPrefix = "Echo Mode = ";
    if (!line.starts_with(kPrefix)) {
        return std::optional<std::string>{};
    }
    if (line == "Echo Mode = ?") {
        return platform::err(SerialError{SerialParseError{"Invalid Echo mode"}});
    }
    return std::optional<std::string>{std::string(line.substr(kPrefix.size()))};
}

// take_line searches only for the given terminator byte. length counts the bytes up to and
// including it, so consume(length) removes the whole line. For example, " \t\fabc \r\n" gives
// "abc" with length 9. Under kCr, "abc\r\nnext\r" stops at the first CR with length 4, so the LF
// is left at the front of the next line.
TEST(TakeLine, TrimsAsciiWhitespaceButNotVerticalTab) {
    struct Case {
        const char* what;
        std::string bytes;
        std::uint8_t terminator;
        std::optional<std::string> text;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {"plain", "abc\nrest", kLf, "abc", 4},
        {"no terminator yet", "abc", kLf, std::nullopt, 0},
        {"other line end is not the terminator", "abc\r", kLf, std::nullopt, 0},
        {"both ends trimmed", " \t\fabc \r\n", kLf, "abc", 9},
        {"vertical tab stays", "\vabc\v\n", kLf, "\vabc\v", 6},
        {"blanks only give the empty line", "  \t \n", kLf, "", 5},
        {"CR LF under CR: the LF waits for the next line", "abc\r\nnext\r", kCr, "abc", 4},
        {"inner blanks stay", " a  b \n", kLf, "a  b", 7},
    };
    for (const Case& c : cases) {
        const ReceiveBuffer buffer = buffer_with(c.bytes);
        const auto line = take_line(buffer, c.terminator);
        ASSERT_EQ(line.has_value(), c.text.has_value()) << c.what;
        if (line) {
            EXPECT_EQ(line->text, *c.text) << c.what;
            EXPECT_EQ(line->length, c.length) << c.what;
        }
        // buffer is const, and the comparison shows that take_line only reads it.
        EXPECT_EQ(buffer.bytes(), c.bytes) << c.what << ": taking does not consume";
    }
}

// consume(4) removes exactly "one\n", the first line and its LF.
TEST(ReceiveBuffer, ConsumesFromTheFront) {
    ReceiveBuffer buffer = buffer_with("one\ntwo\n");
    buffer.consume(4);
    EXPECT_EQ(buffer.bytes(), "two\n");
}

// An overflow drops what is held; the rest of a line it cut is dropped as it arrives.
TEST(ReceiveBuffer, AnOverflowNeverLeavesAFragmentOfALine) {
    // Trace of the second row: kLimit bytes are held, so the append overflows. Everything held is
    // dropped, and the incoming bytes are discarded up to and including the first line end,
    // leaving "next". In the third row the discarding spans three appends and stops after the CR,
    // so the LF that follows is kept.
    constexpr std::size_t kLimit = ReceiveBuffer::kReceiveBufferLimit;
    struct Case {
        const char* what;
        std::string held;
        std::vector<std::string> appends;
        std::string after;
    };
    // In the fourth row the held bytes end in an LF, so the drop cuts no line and the next append
    // is kept whole. In the last row a single append is over the limit by itself. It is dropped,
    // and the discarding carries into the next append until its first LF.
    const std::vector<Case> cases = {
        {"no line end ever", std::string(kLimit, 'x'), {"y", "zz"}, ""},
        {"the cut line's rest goes up to its LF",
         std::string(kLimit - 2, 'x') + "12",
         {"34.5678\tMM\t3\nnext"},
         "next"},
        {"the rest may come over several reads",
         std::string(kLimit - 2, 'x') + "12",
         {"34.56", "78\tMM", "\t3\r\nnext\n"},
         "\nnext\n"},
        {"a drop at a line end cuts nothing",
         std::string(kLimit - 1, 'x') + "\n",
         {"1.5\tMM\t3\n"},
         "1.5\tMM\t3\n"},
        {"one append beyond the limit on its own",
         "",
         {std::string(kLimit, 'x') + "7\tMM\t1", "\tMM\t1\n2.5\tMM\t1\n"},
         "2.5\tMM\t1\n"},
    };
    for (const Case& c : cases) {
        ReceiveBuffer buffer = buffer_with(c.held);
        ASSERT_EQ(buffer.bytes(), c.held) << c.what;
        for (const std::string& more : c.appends) {
            buffer.append(more);
            // The bound must hold after every append, not only after the last one.
            ASSERT_LE(buffer.size(), kLimit) << c.what;
        }
        EXPECT_EQ(buffer.bytes(), c.after) << c.what;
    }

    // Emptying the buffer starts afresh: nothing is discarded any more.
    ReceiveBuffer cleared = buffer_with(std::string(kLimit, 'x'));
    // This append overflows and leaves the buffer discarding, because no line end has come. clear
    // resets that state, so the next append is kept even though it starts partway through a line.
    cleared.append("y");
    cleared.clear();
    cleared.append("5.678\tMM\t3\n");
    EXPECT_EQ(cleared.bytes(), "5.678\tMM\t3\n");
}

// A device that streams faster than the lines are taken, one per read as the polls take them,
// until the bound drops the buffer: every line taken is a whole one, wherever the drop cuts.
TEST(ReadAvailable, AStreamThatOverflowsTheBufferYieldsOnlyWholeLines) {
    // Each line is 15 bytes with its LF. The stream is at least four times the limit, so the bound
    // must drop the buffer again and again.
    const std::string kLine = "1234.5678\tMM\t3";
    std::string stream;
    while (stream.size() < 4 * ReceiveBuffer::kReceiveBufferLimit) {
        stream += kLine + "\n";
    }
    // A short first read shifts where the 1,000-byte reads, and so the drops, fall in a line.
    for (std::size_t lead = 0; lead <= kLine.size(); ++lead) {
        // A fresh port and buffer for each lead. Each lead shifts where the 1,000-byte reads, and
        // so the drops, fall inside a line.
        FakePort port;
        port.device().send(stream.substr(0, lead));
        for (std::size_t at = lead; at < stream.size(); at += 1000) {
            port.device().send(stream.substr(at, 1000));
        }
        ReceiveBuffer buffer;
        std::size_t taken = 0;
        // Each turn does one read and then takes at most one line, so lines are taken more slowly
        // than they arrive and the buffer keeps filling.
        while (port.device().has_pending_input() || !buffer.empty()) {
            ASSERT_TRUE(read_available(port, buffer).has_value());
            const auto next = take_line(buffer, kLf);
            if (!next) {
                // A missing line is acceptable only while input is still pending. A fragment left
                // once the device is drained would mean a drop left part of a line behind.
                ASSERT_TRUE(port.device().has_pending_input()) << "a fragment is left at the end";
                continue;
            }
            ASSERT_EQ(next->text, kLine) << "first read " << lead << ", line " << taken;
            buffer.consume(next->length);
            ++taken;
        }
        // If no line were lost, taken times 15 would equal the stream's size. Strictly less proves
        // at least one drop happened, so the bound was really tested.
        EXPECT_LT(taken * (kLine.size() + 1), stream.size())
            << "the bound never dropped the buffer";
    }
}

// Two reads bring "ab" and "c\n". The third is the look for more after the line is complete; it
// finds nothing, and that quiet ends the call successfully.
TEST(ReadAvailable, ATimeOutEndsTheDataWithoutError) {
    FakePort port;
    port.device().send("ab");
    port.device().send("c\n");
    ReceiveBuffer buffer;
    ASSERT_TRUE(read_available(port, buffer).has_value());
    EXPECT_EQ(buffer.bytes(), "abc\n");
    EXPECT_EQ(port.device().read_calls(), 3u);
}

// With every read failing, the error comes back unchanged, and the buffer keeps only what it held
// before the call.
TEST(ReadAvailable, OtherErrorsKeepWhatWasRead) {
    FakePort port;
    port.device().send("ab");
    port.device().fail_all_reads(kVanished);
    ReceiveBuffer buffer = buffer_with("x");
    EXPECT_EQ(read_available(port, buffer).error(), kVanished);
    EXPECT_EQ(buffer.bytes(), "x");
}

// The flood never ends and has no line end. Each of 100 calls still returns successfully with the
// buffer within the limit, so no call reads forever.
TEST(ReadAvailable, AFloodingDeviceIsBounded) {
    FakePort port;
    port.device().flood("no line end ever ");
    ReceiveBuffer buffer;
    for (int call = 0; call < 100; ++call) {
        ASSERT_TRUE(read_available(port, buffer).has_value());
        ASSERT_LE(buffer.size(), ReceiveBuffer::kReceiveBufferLimit);
    }
}

// A read waits for more only while no line is complete; then it takes what has arrived and
// returns, leaving bytes that have not arrived yet for a later read.
TEST(ReadAvailable, StopsWaitingOnceALineIsComplete) {
    // line_ends lists the bytes that count as ending a line for the wait. With kUntilQuiet no line
    // ends the read, so it continues until the port is quiet. send_later holds bytes back until
    // after everything already sent, and later_left tells whether the call returned before taking
    // them.
    struct Case {
        const char* what;
        std::string held;
        std::vector<std::string> arrived;
        std::string later;
        std::string line_ends;
        std::string after;
        bool later_left;
    };
    // First row: "12.5\tMM\t1\n" completes a line. The "3" that has already arrived is taken with
    // it, and the held-back "4\n" stays pending.
    const std::vector<Case> cases = {
        {"a line, then what has arrived behind it",
         "",
         {"12.5\tMM\t1\n", "3"},
         "4\n",
         "\r\n",
         "12.5\tMM\t1\n3",
         true},
        {"a line already held: nothing is waited for", "x\n", {}, "y\n", "\r\n", "x\n", true},
        {"a CR ends a line as well as an LF", "", {"x\r"}, "y\n", "\r\n", "x\r", true},
        {"no complete line: it waits", "", {"a", "b"}, "c\n", "\r\n", "abc\n", false},
        {"a query's terminator: a CR does not end an LF line",
         "",
         {"on.\r"},
         "\n",
         "\n",
         "on.\r\n",
         false},
        {"until quiet: a complete line does not end the read",
         "",
         {"a\n"},
         "b\n",
         std::string(kUntilQuiet),
         "a\nb\n",
         false},
    };
    for (const Case& c : cases) {
        FakePort port;
        for (const std::string& bytes : c.arrived) {
            port.device().send(bytes);
        }
        port.device().send_later(c.later);
        ReceiveBuffer buffer = buffer_with(c.held);
        ASSERT_TRUE(read_available(port, buffer, c.line_ends).has_value()) << c.what;
        EXPECT_EQ(buffer.bytes(), c.after) << c.what;
        EXPECT_EQ(port.device().has_pending_input(), c.later_left) << c.what;
    }
}

// One write and one drain, then reads until echo_mode answers. The answer line is consumed, so the
// buffer ends empty.
TEST(Query, WritesDrainsAndReturnsTheAnswer) {
    FakePort port;
    port.device().reply("e\n", "Echo Mode = on.\n");
    ReceiveBuffer buffer;
    EXPECT_EQ(query(port, buffer, "e\n", kLf, echo_mode).value(), "on.");
    EXPECT_EQ(port.device().writes(), std::vector<std::string>{"e\n"});
    EXPECT_EQ(port.device().drain_calls(), 1u);
    EXPECT_TRUE(buffer.empty());
}

std::string repeated(std::string_view line, int times) {
    std::string lines;
    for (int i = 0; i < times; ++i) {
        lines += line;
    }
    return lines;
}

// Lines that are not the answer cost the query no pass of its own: every complete line a read
// brings is examined, and only a read that brings none (the device fell silent) ends a pass.
TEST(Query, TrafficAheadOfTheAnswerDoesNotUseItUp) {
    constexpr std::string_view kPosition = "1.000 2\n";
    // An empty entry becomes pause(), a read that waits out its time-out without a byte.
    constexpr std::string_view kPause = "";  // 10 ms without a byte
    struct Case {
        const char* what;
        std::string held;
        // Each arrives over time and is taken by a read of its own; kPause is a silent read.
        std::vector<std::string> arriving;
        std::string answer;
        std::optional<std::string> value;
        std::string after;
    };
    // Forty separate position lines, each arriving in a read of its own ahead of the answer.
    const std::vector<std::string> burst(40, std::string(kPosition));
    // Bursts of three lines, each followed by a silence. After a line a silence is two silent
    // reads: the look for more that ends the line's read finds nothing, and the next read waits
    // out its time-out.
    auto bursts_with_silences = [&](int bursts) {
        std::vector<std::string> arriving;
        for (int i = 0; i < bursts; ++i) {
            arriving.insert(arriving.end(),
                            {std::string(kPosition), std::string(kPosition), std::string(kPosition),
                             std::string(kPause), std::string(kPause)});
        }
        return arriving;
    };
    // The last two rows count passes. The two silent reads after each burst end one pass. Nine
    // bursts use nine passes and leave the last pass to read the answer; ten bursts use up all
    // ten, and the query returns kQueryTimeout. The "what follows" row shows that bytes after the
    // answer line stay for the next reader.
    const std::vector<Case> cases = {
        {"a hundred lines held from earlier traffic",
         repeated(kPosition, 100),
         {},
         "Echo Mode = off.\n",
         "off.",
         ""},
        {"forty lines arriving one by one", "", burst, "Echo Mode = off.\n", "off.", ""},
        {"lines split across reads",
         "",
         {"1.0", "00 2\n-3", ".5 1\r\n", "e\n"},
         "Echo Mode = off.\n",
         "off.",
         ""},
        {"what follows the answer stays", "", burst, "Echo Mode = on.\n2.5 1\n4", "on.",
         "2.5 1\n4"},
        {"nine silences leave the answer to the last pass", "", bursts_with_silences(9),
         "Echo Mode = on.\n", "on.", ""},
        {"ten silences use up the query", "", bursts_with_silences(10), "Echo Mode = on.\n",
         std::nullopt, ""},
    };
    for (const Case& c : cases) {
        FakePort port;
        for (const std::string& bytes : c.arriving) {
            if (bytes.empty()) {
                port.device().pause();
            } else {
                port.device().send_later(bytes);
            }
        }
        port.device().reply("e\n", c.answer);
        ReceiveBuffer buffer = buffer_with(c.held);
        SteppingClock clock(1ms);
        const auto answer = query(port, buffer, "e\n", kLf, echo_mode, clock.reader());
        if (c.value) {
            ASSERT_TRUE(answer.has_value()) << c.what << ": " << debug_form(answer.error());
            EXPECT_EQ(*answer, *c.value) << c.what;
        } else {
            // On an unexpected success, the message prints the value that should not have come.
            ASSERT_FALSE(answer.has_value()) << c.what << ": answered " << *answer;
            EXPECT_EQ(answer.error(), kQueryTimeout) << c.what;
        }
        EXPECT_EQ(buffer.bytes(), c.after) << c.what;
    }
}

// A device that streams without end and never answers: every pass runs to its limit, and the
// query still ends with the time-out after kQueryPasses of them.
TEST(Query, AnEndlessStreamWithoutTheAnswerEnds) {
    struct Case {
        const char* what;
        std::string flood;
        bool passes_run_full;
    };
    const std::vector<Case> kCases = {
        {"position lines", "1.000 2\n", true},
        {"lines ended by the other line end", "1.000 2\r", false},
        {"bytes that never end a line", "1.000 2 ", false},
    };
    for (const Case& c : kCases) {
        FakePort port;
        port.device().flood(c.flood);
        ReceiveBuffer buffer;
        constexpr auto kStep = 20ms;
        SteppingClock clock(kStep);
        // Every flood must still end in kQueryTimeout.
        EXPECT_EQ(query(port, buffer, "e\n", kLf, echo_mode, clock.reader()).error(), kQueryTimeout)
            << c.what;
        // A pass reads the clock as it begins and before each read.
        EXPECT_LE(clock.elapsed(), kQueryPasses * (kQueryPassLimit + 2 * kStep)) << c.what;
        // Only the LF flood gives complete lines that keep a pass reading until its time limit, so
        // only then is a lower bound of a full limit per pass asserted.
        if (c.passes_run_full) {
            EXPECT_GE(clock.elapsed(), kQueryPasses * kQueryPassLimit) << c.what;
        }
    }
}

// The unsolicited line arrives in the same read just ahead of the answer. echo_mode rejects it
// with an empty optional, and the next line is then parsed.
TEST(Query, TwoLinesTogetherFirstUnsolicited) {
    FakePort port;
    port.device().reply("e\n", "1.5 1\nEcho Mode = on.\n");
    ReceiveBuffer buffer;
    EXPECT_EQ(query(port, buffer, "e\n", kLf, echo_mode).value(), "on.");
}

// The pauses split the answer over three reads. query waits for the LF, and "left", which arrives
// after it, stays in the buffer.
TEST(Query, AnAnswerSplitOverReadsWaitsForItsTerminator) {
    FakePort port;
    port.device().send("Echo Mo");
    port.device().pause();
    port.device().send("de = on");
    port.device().pause();
    port.device().send(".\nleft");
    ReceiveBuffer buffer;
    EXPECT_EQ(query(port, buffer, "e\n", kLf, echo_mode).value(), "on.");
    EXPECT_EQ(buffer.bytes(), "left");
}

// With no input, each pass ends after one empty read.
TEST(Query, ASilentDeviceTimesOutAfterTenPasses) {
    FakePort port;
    ReceiveBuffer buffer;
    EXPECT_EQ(query(port, buffer, "e\n", kLf, echo_mode).error(), kQueryTimeout);
    // Every pass read once and found nothing.
    EXPECT_EQ(port.device().read_calls(), static_cast<std::size_t>(kQueryPasses));
}

// A parser error ends the query at once and returns that error unchanged. Its line is not
// consumed, so the buffer still holds it and the line after it.
TEST(Query, AParserErrorLeavesItsLineForTheNextReader) {
    FakePort port;
    port.device().reply("e\n", "Echo Mode = ?\nafter\n");
    ReceiveBuffer buffer;
    EXPECT_EQ(query(port, buffer, "e\n", kLf, echo_mode).error(),
              SerialError{SerialParseError{"Invalid Echo mode"}});
    EXPECT_EQ(buffer.bytes(), "Echo Mode = ?\nafter\n");
}

// A failed write stops before the drain and any read. A failed drain stops before any read. A
// failed read ends the query after one read, with no further passes.
TEST(Query, FailuresEndTheQueryAtOnce) {
    {
        FakePort port;
        port.device().fail_next_write(kVanished);
        ReceiveBuffer buffer;
        EXPECT_EQ(query(port, buffer, "e\n", kLf, echo_mode).error(), SerialError{kVanished});
        EXPECT_EQ(port.device().drain_calls(), 0u);
        EXPECT_EQ(port.device().read_calls(), 0u);
    }
    {
        FakePort port;
        port.device().fail_next_drain(kVanished);
        ReceiveBuffer buffer;
        EXPECT_EQ(query(port, buffer, "e\n", kLf, echo_mode).error(), SerialError{kVanished});
        EXPECT_EQ(port.device().read_calls(), 0u);
    }
    {
        FakePort port;
        port.device().fail_all_reads(kVanished);
        ReceiveBuffer buffer;
        EXPECT_EQ(query(port, buffer, "e\n", kLf, echo_mode).error(), SerialError{kVanished});
        EXPECT_EQ(port.device().read_calls(), 1u);
    }
}

// Before the question, the function sends two bare terminators, each as a separate write, then "v"
// and the terminator, and drains once after all three. The same holds under CR.
TEST(QueryFirmwareVersion, ThreeSeparateWritesThenOneDrain) {
    for (const std::uint8_t terminator : {kLf, kCr}) {
        FakePort port;
        const std::string end(1, static_cast<char>(terminator));
        port.device().reply("v" + end, "Tarvimox RF Receiver 2.10" + end);
        ReceiveBuffer buffer;
        EXPECT_EQ(query_firmware_version(port, buffer, terminator, kRfReceiverBanner).value(),
                  "2.10");
        EXPECT_EQ(port.device().writes(), (std::vector<std::string>{end, end, "v" + end}));
        EXPECT_EQ(port.device().drain_calls(), 1u);
    }
}

// The version is what follows the banner on the trimmed line. "Receiver  3.0 " gives " 3.0", so
// only one blank after the banner text is removed. A line that does not match is not recognised,
// and the query ends with the time-out rather than a parse error.
TEST(QueryFirmwareVersion, BannerLines) {
    struct Case {
        const char* what;
        std::string_view banner;
        std::string line;
        std::optional<std::string> version;
    };
    const std::vector<Case> cases = {
        {"RF receiver", kRfReceiverBanner, "Tarvimox RF Receiver 2.10\r\n", "2.10"},
        {"multiplexer", kMultiplexerBanner, "Daskel 3 1.4\n", "1.4"},
        {"second blank stays", kRfReceiverBanner, "Tarvimox RF Receiver  3.0 \n", " 3.0"},
        {"banner alone is trimmed short", kRfReceiverBanner, "Tarvimox RF Receiver \n", {}},
        {"case matters", kRfReceiverBanner, "tarvimox RF Receiver 2.10\n", {}},
        {"the other banner", kMultiplexerBanner, "Tarvimox RF Receiver 2.10\n", {}},
        {"behind thirty position lines", kRfReceiverBanner,
         repeated("1.000 2\n", 30) + "Tarvimox RF Receiver 2.10\n", "2.10"},
    };
    for (const Case& c : cases) {
        FakePort port;
        port.device().reply("v\n", c.line);
        ReceiveBuffer buffer;
        const auto result = query_firmware_version(port, buffer, kLf, c.banner);
        if (c.version) {
            EXPECT_EQ(result.value(), *c.version) << c.what;
        } else {
            EXPECT_EQ(result.error(), kQueryTimeout) << c.what;
        }
    }
}

// Both the stale banner held in the buffer and the half line that arrived before the question are
// thrown away, so only "4.2", which came after the question, is taken.
TEST(QueryFirmwareVersion, DiscardsWhatCameBefore) {
    FakePort port;
    port.device().send("Tarvimox RF Rec");  // half a line, before the question
    port.device().reply("v\n", "Tarvimox RF Receiver 4.2\n");
    ReceiveBuffer buffer = buffer_with("Tarvimox RF Receiver 9.9\n");
    EXPECT_EQ(query_firmware_version(port, buffer, kLf, kRfReceiverBanner).value(), "4.2");
    EXPECT_TRUE(buffer.empty());
}

// valid_up_to is 2 because "2." is valid and the next byte is not. As with any parser error, the
// line stays in the buffer.
TEST(QueryFirmwareVersion, InvalidUtf8VersionFailsAndStays) {
    FakePort port;
    port.device().reply("v\n", "Tarvimox RF Receiver 2.\xff\n");
    ReceiveBuffer buffer;
    const auto result = query_firmware_version(port, buffer, kLf, kRfReceiverBanner);
    ASSERT_TRUE(std::holds_alternative<FromUtf8Error>(result.error()));
    EXPECT_EQ(std::get<FromUtf8Error>(result.error()).valid_up_to, 2u);
    EXPECT_EQ(buffer.bytes(), "Tarvimox RF Receiver 2.\xff\n");
}

// A failure on the read that discards earlier input is ignored, and the query goes on. When every
// read fails, the three writes still happen, and the error from the query's own read is returned.
TEST(QueryFirmwareVersion, IgnoresAFailedDiscardingReadButNotLaterOnes) {
    FakePort port;
    port.device().fail_next_read(kVanished);
    port.device().reply("v\n", "Daskel 3 1.4\n");
    ReceiveBuffer buffer;
    EXPECT_EQ(query_firmware_version(port, buffer, kLf, kMultiplexerBanner).value(), "1.4");

    FakePort gone;
    gone.device().fail_all_reads(kVanished);
    EXPECT_EQ(query_firmware_version(gone, buffer, kLf, kMultiplexerBanner).error(),
              SerialError{kVanished});
    EXPECT_EQ(gone.device().writes().size(), 3u);
}

// The front command is removed before the write, so a failed write loses it and it is never
// retried. On an empty queue the call succeeds without writing or draining.
TEST(SendNextQueuedCommand, OneCommandPerCallAndNoRetry) {
    FakePort port;
    CommandQueue queue{"r 1\n", "r 2\n"};
    ASSERT_TRUE(send_next_queued_command(port, queue).has_value());
    EXPECT_EQ(port.device().writes(), std::vector<std::string>{"r 1\n"});
    EXPECT_EQ(port.device().drain_calls(), 1u);
    EXPECT_EQ(queue, CommandQueue{"r 2\n"});

    port.device().fail_next_write(kVanished);
    EXPECT_EQ(send_next_queued_command(port, queue).error(), SerialError{kVanished});
    EXPECT_TRUE(queue.empty());

    ASSERT_TRUE(send_next_queued_command(port, queue).has_value());
    EXPECT_EQ(port.device().writes().size(), 1u);
    EXPECT_EQ(port.device().drain_calls(), 1u);
}

}  // namespace
