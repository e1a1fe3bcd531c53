// The script system on real Lua 5.1: the libraries scripts get, files loose and packed, strings, globals,
// calls, error reporting and the stack discipline.
#include "../ui/UiFixture.h"

#include <lua.hpp>

#include "PackBuilder.h"
#include "script/ScriptFunctions.h"

namespace th {
namespace {

using ScriptTest = UiFixture;

// Exercises the script system from both sides: C++ runs chunks, files and functions, and Lua
// asserts check what the scripts themselves can see. The fixture supplies the script object, a
// temporary folder with its file system, and the list of warnings in which reported errors are
// looked up. Files written by a case become visible only after fs.Rescan(). Failures come back as
// Lua status codes or default values, and the stack must be level again afterwards.
TEST_F(ScriptTest, ScriptsGetFourLibrariesAndEveryHostFunctionInOrder) {
    for (const char* absent : {"io", "os", "require", "debug", "package"})
        EXPECT_EQ(script.DoString((std::string("assert(") + absent + " == nil)").c_str()), 0) << absent;
    for (const char* present : {"print", "table.insert", "string.format", "math.floor", "pcall"})
        EXPECT_EQ(script.DoString((std::string("assert(type(") + present + ") == 'function')").c_str()), 0) << present;
    const auto table = ScriptFunctionTable();
    // Fatal on purpose: the fixed indices below would read past the end of a shorter table.
    ASSERT_EQ(table.size(), 87u);
    EXPECT_STREQ(table.front().name, "RestartApp");
    // These entries pin positions, not just presence: a function inserted in the middle shifts all
    // later ones and fails here.
    EXPECT_STREQ(table[65].name, "OpenWeb");
    EXPECT_STREQ(table[67].name, "SetFrameCap");
    EXPECT_STREQ(table[71].name, "ShowHint");
    EXPECT_STREQ(table[75].name, "DeleteMission");
    EXPECT_STREQ(table[79].name, "EditReplaceMap");
    EXPECT_STREQ(table[82].name, "ResetKeys");
    EXPECT_STREQ(table[83].name, "GetMaxAntialiasing");
    EXPECT_STREQ(table[84].name, "GetMaxTextureFilter");
    EXPECT_STREQ(table.back().name, "CancelAnimation");
    for (const ScriptFunction& f : table)
        EXPECT_EQ(script.DoString((std::string("assert(type(") + f.name + ") == 'function')").c_str()), 0) << f.name;
}

TEST_F(ScriptTest, PackedAndLooseFilesRunAlikeAndOnlyAMissingFileFails) {
    PackNode file{"packed.lua", false, {}, {}};
    // Counts its runs instead of setting a flag, so a file executed twice would give 2 below.
    const std::string source = "packedRan = (packedRan or 0) + 1\n";
    file.data.assign(source.begin(), source.end());
    PackNode folder{"UIFiles", true, {}, {file}};
    // The nesting gives the packed script the path UIFiles\packed.lua, the same folder as the
    // loose files.
    PackNode root{".", true, {}, {folder}};
    std::vector<uint8_t> pack;
    std::string error;
    ASSERT_TRUE(BuildPack(root, pack, error)) << error;
    dir.Write("data.Fpk", std::string(pack.begin(), pack.end()));
    dir.Write("UIFiles/loose.lua", "looseRan = 1\n");
    dir.Write("UIFiles/broken.lua", "this is not lua\n");
    // Both the pack and the loose files were written after the fixture was set up, so the file
    // system has to look again.
    ASSERT_TRUE(fs.Rescan());
    EXPECT_TRUE(script.DoFile(".\\UIFiles\\packed.lua"));
    EXPECT_TRUE(script.DoFile(".\\UIFiles\\loose.lua"));
    EXPECT_EQ(script.GetInteger("packedRan"), 1);
    EXPECT_EQ(script.GetInteger("looseRan"), 1);
    // A syntax error is still a file that ran; its error is shown with the file's name.
    warnings.clear();
    EXPECT_TRUE(script.DoFile(".\\UIFiles\\broken.lua"));
    ASSERT_EQ(warnings.size(), 1u);
    // The message carries the path as it was passed to DoFile, then the line number, here 1.
    EXPECT_NE(warnings[0].find(".\\UIFiles\\broken.lua:1:"), std::string::npos) << warnings[0];
    EXPECT_FALSE(script.DoFile(".\\UIFiles\\missing.lua"));
    EXPECT_FALSE(script.DoFile(nullptr));
}

TEST_F(ScriptTest, StringsReturnLuaStatusesAndFailuresLeaveTheStackAsItWas) {
    lua_State* L = script.GetState();
    // The level to return to; every call below, failed or not, must leave it unchanged.
    const int top = lua_gettop(L);
    EXPECT_EQ(script.DoString(""), 0);
    EXPECT_EQ(script.DoString("x = 1 +"), LUA_ERRSYNTAX);
    EXPECT_EQ(script.DoString("error('boom')"), LUA_ERRRUN);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("error('boom')"), std::string::npos) << warnings.back(); // the chunk
    EXPECT_NE(warnings.back().find("boom"), std::string::npos);
    // Each call here fails or finds nothing, the paths where a leftover error message or nil is
    // easily forgotten. A single slot left per round would add up to 5000.
    for (int i = 0; i < 5000; ++i) {
        script.DoString("nosuchfunction()");
        script.CallFunction("nosuchfunction");
        script.GetNumber("nothing");
        script.GetString("nothing");
    }
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptTest, GlobalsAreReadAndWrittenWithTheirConversions) {
    script.SetNumber("n", 2.75);
    script.SetFloat("f", 1.5f);
    script.SetInteger("i", -7);
    script.SetBoolean("b", true);
    script.SetString("s", "text");
    EXPECT_DOUBLE_EQ(script.GetNumber("n"), 2.75);
    EXPECT_FLOAT_EQ(script.GetFloat("f"), 1.5f);
    EXPECT_EQ(script.GetInteger("i"), -7);
    EXPECT_TRUE(script.GetBoolean("b"));
    EXPECT_STREQ(script.GetString("s"), "text");
    // Conversions: numbers read as text, numeric text as numbers, everything else as the defaults.
    EXPECT_STREQ(script.GetString("i"), "-7");
    // Lua's string conversion changes a number in place on the stack, so this checks that only the
    // copy there was converted.
    EXPECT_EQ(script.DoString("assert(type(i) == 'number')"), 0); // reading did not change the global
    script.SetString("numeric", "42");
    EXPECT_EQ(script.GetInteger("numeric"), 42);
    // "s" holds "text", which is not numeric, so it reads as 0.
    EXPECT_EQ(script.GetNumber("s"), 0);
    // Lua converts only numbers to strings, so a boolean gives null and not "true".
    EXPECT_EQ(script.GetString("b"), nullptr);
    EXPECT_FALSE(script.GetBoolean("undefined"));
    // An undefined global also reads as false from C++, so the next check is made in Lua, where
    // nil == false does not hold.
    script.SetBoolean("zero", false);
    EXPECT_EQ(script.DoString("assert(zero == false)"), 0);
    // Calls of global functions.
    ASSERT_EQ(script.DoString("function bump() counter = (counter or 0) + 1 end"), 0);
    // The counter is undefined at first, so (counter or 0) + 1 gives 1.
    EXPECT_EQ(script.CallFunction("bump"), 0);
    EXPECT_EQ(script.GetInteger("counter"), 1);
    // Calling nil is an error at run time, reported by status and not by a crash.
    EXPECT_EQ(script.CallFunction("nosuchfunction"), LUA_ERRRUN);
}

TEST_F(ScriptTest, ShutdownClosesTheStateAndEveryOperationThenDoesNothing) {
    script.Shutdown();
    EXPECT_EQ(script.GetState(), nullptr);
    // With no state left, running a chunk must report failure, whereas the reads fall back to
    // their defaults.
    EXPECT_NE(script.DoString("x = 1"), 0);
    EXPECT_EQ(script.GetNumber("x"), 0);
    script.SetNumber("x", 1);
    // A second shutdown must find nothing left to close.
    script.Shutdown();
}

} // namespace
} // namespace th
