// Console: the message-limit cycle, the output control, command lookup and the argument rules.
#include <gtest/gtest.h>

#include <string>

#include "core/CConsole.h"
#include "support/FakeSubsystems.h"

namespace th {
namespace {

using testing::_;
using testing::NiceMock;

// What the last handler call received.
struct Received {
    int calls = 0;
    ConsoleArg arg{};
};
// Record is a plain function and receives nothing but the argument, so it leaves its result in
// this global. SetUp resets it, or the counts of one test would carry over into the next.
Received g_received;

void Record(ConsoleArg arg) {
    ++g_received.calls;
    // A text argument can point into the fixture's m_line, so a test compares arg.text before it
    // calls Run again.
    g_received.arg = arg;
}

class CConsoleTest : public testing::Test {
protected:
    void SetUp() override {
        g_received = Received{};
        ON_CALL(fakes.engine, WarningText(_)).WillByDefault([this](const std::string& t) { warnings += t; });
        console.Init();
    }
    // The handler may keep pointers into the line until the next command, as the console's callers allow.
    void Run(const char* line) {
        // Copying the line into the member keeps it alive after Run returns; a local string would
        // leave arg.text pointing at freed memory when ArgumentRules compares it.
        m_line = line;
        console.Execute(m_line.data());
    }

    FakeSubsystems fakes;
    CConsole console;
    std::string warnings;
    std::string m_line;
};

TEST_F(CConsoleTest, SixteenMessagesKeptThenSeventeenthStartsOver) {
    std::string expected;
    for (int i = 0; i < 16; ++i) {
        const std::string m = "m" + std::to_string(i) + "\n";
        console.Print(m.c_str());
        expected += m;
    }
    EXPECT_EQ(console.GetText(), expected);
    console.Print("seventeen\n");
    EXPECT_EQ(console.GetText(), "seventeen\n");
    // Later cycles keep seventeen messages: the clearing one plus sixteen more.
    for (int i = 0; i < 16; ++i)
        console.Print("x\n");
    // "seventeen\n" is 10 bytes and the sixteen "x\n" add 32, so 42 bytes stand here and the next
    // message starts over.
    EXPECT_EQ(console.GetText().size(), std::string("seventeen\n").size() + 16 * 2);
    console.Print("again\n");
    EXPECT_EQ(console.GetText(), "again\n");
}

// The history behind "condump" outlives the start-overs, and past its bound drops the oldest whole lines.
TEST_F(CConsoleTest, TheHistoryKeepsWhatTheStartOversDropUpToItsBound) {
    for (int i = 0; i < 40; ++i)
        console.Print(("m" + std::to_string(i) + "\n").c_str());
    // Forty messages pass the start-over twice, at m16 and m33, so the history is compared well
    // after the first lines left the text.
    const std::string early = console.GetHistory();
    // rfind with position 0 tests for a prefix: the oldest message must still come first.
    EXPECT_EQ(early.rfind("m0\nm1\n", 0), 0u);
    EXPECT_NE(early.find("m39\n"), std::string::npos);
    EXPECT_EQ(std::string(console.GetContents()).find("m0\n"), std::string::npos);

    // With its newline each line is 1000 bytes, so the loop writes over 4000 bytes more than the
    // bound and must push out all of the early messages.
    const std::string line(999, 'x');
    for (std::size_t i = 0; i < kConsoleHistoryBytes / 1000 + 5; ++i)
        console.Print((line + "\n").c_str());
    console.Print("last\n");
    const std::string late = console.GetHistory();
    EXPECT_LE(late.size(), kConsoleHistoryBytes);
    EXPECT_EQ(late.find("m39"), std::string::npos);
    // A cut in the middle of a line would leave fewer than 999 x before the first newline and fail
    // here.
    EXPECT_EQ(late.rfind(line + "\n", 0), 0u) << "the first line kept is whole";
    EXPECT_EQ(late.substr(late.size() - 5), "last\n");
}
TEST_F(CConsoleTest, BeforeInitTheLimitIsFifteen) {
    // The fixture's console has already run Init, so this test needs one of its own. Fifteen
    // messages fit and the sixteenth starts over, one earlier than after Init.
    CConsole fresh;
    for (int i = 0; i < 15; ++i)
        fresh.Print("a");
    EXPECT_EQ(fresh.GetText(), std::string(15, 'a'));
    fresh.Print("b");
    EXPECT_EQ(fresh.GetText(), "b");
}

TEST_F(CConsoleTest, OutputControlShowsTextOnlyWhileOpen) {
    NiceMock<MockText> output;
    console.SetOutput(&output);
    EXPECT_CALL(output, SetText(_)).Times(0);
    console.Print("hidden\n");
    // Checks and drops the Times(0) expectation, which would otherwise forbid the calls expected
    // below.
    testing::Mock::VerifyAndClearExpectations(&output);
    EXPECT_CALL(output, SetText(testing::StrEq("hidden\n")));
    console.SetOpen(true);
    // Opening sends the text gathered while closed, and each later print sends the whole text
    // again, not just the new message.
    EXPECT_CALL(output, SetText(testing::StrEq("hidden\nshown\n")));
    console.Print("shown\n");
}

TEST_F(CConsoleTest, ArgumentRules) {
    console.AddCommand("none", Record, ConsoleArgKind::None);
    console.AddCommand("int", Record, ConsoleArgKind::Integer);
    console.AddCommand("float", Record, ConsoleArgKind::Float);
    console.AddCommand("text", Record, ConsoleArgKind::String);

    // A number is read from the leading digits and the rest is ignored; a missing number gives 0,
    // while a missing text gives a null pointer, which a handler must expect.
    Run("int 12abc");
    EXPECT_EQ(g_received.arg.integer, 12);
    Run("int");
    EXPECT_EQ(g_received.arg.integer, 0);
    Run("float -2.5");
    EXPECT_FLOAT_EQ(g_received.arg.real, -2.5f);
    Run("float");
    EXPECT_EQ(g_received.arg.real, 0.0f);
    Run("text hello world");
    EXPECT_STREQ(g_received.arg.text, "hello world");
    Run("text");
    EXPECT_EQ(g_received.arg.text, nullptr);
    Run("none");
    // Two calls each for int, float and text, and one for none, make seven.
    EXPECT_EQ(g_received.calls, 7);
    EXPECT_EQ(warnings, "");

    // An argument to a command that takes none is refused: the handler does not run, so the count
    // stays at seven.
    Run("none now");
    EXPECT_EQ(g_received.calls, 7);
    EXPECT_EQ(warnings, "This command has no arguments\n");
}

TEST_F(CConsoleTest, UnknownAndWrongCaseCommandsWarn) {
    console.AddCommand("quit", Record, ConsoleArgKind::None);
    Run("QUIT");
    // The warning names the command word alone, without its argument.
    Run("nosuch 1");
    EXPECT_EQ(g_received.calls, 0);
    EXPECT_EQ(warnings, "Unknown command: QUIT\nUnknown command: nosuch\n");
}

TEST_F(CConsoleTest, FirstRegistrationOfANameWins) {
    // A static can be set by lambdas that capture nothing.
    static int which = 0;
    console.AddCommand(
        "dup", [](ConsoleArg) { which = 1; }, ConsoleArgKind::None);
    console.AddCommand(
        "dup", [](ConsoleArg) { which = 2; }, ConsoleArgKind::None);
    Run("dup");
    EXPECT_EQ(which, 1);
}

} // namespace
} // namespace th
