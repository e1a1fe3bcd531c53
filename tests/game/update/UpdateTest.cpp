// The online update against a real HTTP server on 127.0.0.1 (tests/support/update_server.py): versions,
// signatures, broken and unmeasured downloads, no server, the replacement of the executable and its backup,
// the window changes handed to the main thread, and the settings that switch the check on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "game/session/SessionFixture.h"
#include "game/update/CUpdateCheck.h"
#include "game/update/Version.h"
#include "support/TempDir.h"

// Runs the update check against releases laid out in a temporary folder and judges it by what it
// leaves behind: its result code, the program on disk and the files beside it, and the queued
// window changes. Publish writes and signs a release, a Server child process hands out the folder,
// and Check runs one whole check on the test's own thread. Publish signs with the fixture's secret
// key and Check passes on the public one, so an install needs the two to match. The session tests
// at the end apply queued changes to fake windows and drive a CUpdateCheck, whose Start must not
// hold up its caller.
extern char** environ;

namespace th {
namespace {

// A file that cannot be opened reads as an empty string, so a missing program shows up as a failed
// comparison, not as an exception.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Makes the parent folders first, since nothing else creates www/patches. The stream is a
// temporary, closed at the end of its statement, so the bytes are in the file before the next
// request asks for them.
void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// An "executable": some bytes around a version mark.
std::string Program(const std::string& version, size_t size) {
    // The literal is split after \x7f because the E of ELF is a hex digit and would be taken into
    // the escape. The closing zero byte is built as a string of length one, as appending "\0"
    // would add nothing.
    std::string bytes = "\x7f"
                        "ELF program " +
                        std::string("\x7f") + "TH-VERSION:" + version + std::string(1, '\0');
    // The padding goes on from the length reached, so size is the whole length and not an addition
    // to it; a size shorter than the mark cuts nothing off.
    for (size_t i = bytes.size(); i < size; ++i)
        bytes.push_back(static_cast<char>('a' + i % 23));
    return bytes;
}

// The update server, started and stopped by the test.
class Server {
public:
    // Returns once the child has printed its "PORT n" line, so a test can send requests straight
    // away. If the pipe, the spawn or the line fails, port stays 0.
    explicit Server(const std::string& folder) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe's writing end; the port comes back this way
        // because the server chooses it.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string script = UPDATE_SERVER, dir = folder, python = "python3";
        char* argv[] = {python.data(), script.data(), dir.data(), nullptr};
        // The pid is unspecified after a failed spawn, so it is put back to 0 for the destructor's
        // check.
        if (posix_spawnp(&m_pid, "python3", &actions, nullptr, argv, environ) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its own writing end: otherwise a child that dies without
        // printing would never bring end of file, and fgets would wait for ever.
        close(out[1]);
        FILE* reader = fdopen(out[0], "r");
        char line[64] = {};
        if (reader && std::fgets(line, sizeof line, reader)) std::sscanf(line, "PORT %d", &port);
        if (reader) std::fclose(reader);
    }
    // Waits for the child after the signal, so once a Server is gone nothing listens on its port
    // and no zombie is left. WithoutAServerNothingIsShown depends on this.
    ~Server() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    int port = 0;

private:
    // 0 means no child. It must not reach kill, where pid 0 stands for the test's whole process
    // group.
    pid_t m_pid = 0;
};

class UpdateTest : public testing::Test {
protected:
    void SetUp() override {
        // sodium_init gives 0 the first time and 1 when the library is already set up, as it is
        // for later tests in the same process; only a negative value is a failure.
        ASSERT_EQ(sodium_init() >= 0, true);
        crypto_sign_keypair(pub, secret);
        game = dir.Path() + "/game/tarnholt";
        // The installed program most tests start from: 9,000 bytes marked 1.0.0. A test that
        // expects no change compares the file with this same call.
        Write(game, Program("1.0.0", 9000));
        // The execute bit is set so that the install test can see whether the replacement has it
        // too.
        chmod(game.c_str(), 0755);
        // Has to exist, because is_empty in TemporaryFolderEmpty throws for a path that is not
        // there.
        std::filesystem::create_directories(dir.Path() + "/tmp");
    }
    // Puts a release on the server: update.ini, the executable and (unless told not to) its signature.
    void Publish(const std::string& ini, const std::string& program, bool signature = true, const std::string& signedIni = "") {
        Write(dir.Path() + "/www/patches/update.ini", ini);
        Write(dir.Path() + "/www/patches/tarnholt", program);
        // Returns without deleting a signature published earlier; a test that wants none on the
        // server must remove it itself.
        if (!signature) return;
        // The signed message is the version text, a zero byte and the program, so a signature
        // holds for one program under one version. signedIni puts a different version into the
        // message than the one served.
        std::string message = signedIni.empty() ? ini : signedIni;
        message.push_back('\0');
        message += program;
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), secret);
        Write(dir.Path() + "/www/patches/tarnholt.sig", std::string(reinterpret_cast<char*>(sig), sizeof sig));
    }
    // Blocks until the check is over and returns its code; the window changes it asks for stay in
    // ui until the test takes them.
    int Check(int port, size_t maxExecutableBytes = kMaxUpdateExecutableBytes) {
        UpdateJob job;
        job.baseUrl = "http://127.0.0.1:" + std::to_string(port) + "/patches/";
        std::memcpy(job.key.data(), pub, 32);
        job.executablePath = game;
        job.maxExecutableBytes = maxExecutableBytes;
        return CheckForUpdate(job, ui);
    }
    // Nothing staged is left beside the executable (its backup may be).
    bool TemporaryFolderEmpty() {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path() + "/game"))
            if (entry.path().filename() != "tarnholt" && entry.path().filename() != "tarnholt.bak") return false;
        return std::filesystem::is_empty(dir.Path() + "/tmp");
    }
    // Counts the steps of the progress bar, which the tests expect once for each block received, a
    // short last one included.
    int Steps(const std::vector<UpdateUiChange>& changes) {
        return static_cast<int>(std::count_if(changes.begin(), changes.end(),
                                              [](const UpdateUiChange& c) { return c.kind == UpdateUiChange::Step; }));
    }

    TempDir dir;
    unsigned char pub[crypto_sign_PUBLICKEYBYTES], secret[crypto_sign_SECRETKEYBYTES];
    std::string game;
    UpdateUiQueue ui;
};

TEST_F(UpdateTest, ANewerSignedVersionIsInstalledWithABackupAndItsProgressShown) {
    const std::string fresh = Program("1.2.0", 10000);
    Publish("1.2", fresh);
    Server server(dir.Path() + "/www");
    ASSERT_GT(server.port, 0);
    EXPECT_EQ(Check(server.port), UpdateInstalled);
    EXPECT_EQ(Read(game), fresh);
    EXPECT_EQ(Read(dir.Path() + "/game/tarnholt.bak"), Program("1.0.0", 9000));
    EXPECT_NE(std::filesystem::status(game).permissions() & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    EXPECT_EQ(ReadExecutableVersion(game), "1.2.0");
    const std::vector<UpdateUiChange> changes = ui.Take();
    // Fatal on purpose: the lines below index the list and call back(), which a shorter list would
    // not allow.
    ASSERT_GE(changes.size(), 5u);
    EXPECT_EQ(changes[0], (UpdateUiChange{UpdateUiChange::Show, "UpdateWindow"}));
    // Integer division makes the range 2 (2 x 4,094 = 8,188 bytes), while the 1,812 bytes left
    // over still bring a third step.
    EXPECT_EQ(changes[1], (UpdateUiChange{UpdateUiChange::SetRange, "UpdateProgress", 0, 10000 / 4094}));
    EXPECT_EQ(Steps(changes), 3); // 10,000 bytes are two whole blocks and a short one
    EXPECT_EQ(changes.back(), (UpdateUiChange{UpdateUiChange::Hide, "UpdateWindow"}));
    EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(UpdateTest, VersionsThatAreNotHigherOrNotWellFormedChangeNothing) {
    // 1.0 equals 1.0.0 because absent parts count as 0. The texts with a line end, a letter or a
    // fifth part would be higher by their numbers, but are refused for their form.
    const std::pair<const char*, int> cases[] = {
        {"1.0.0", UpdateNotNewer},     {"1.0", UpdateNotNewer},  {"0.9.9", UpdateNotNewer}, {"1.2\n", UpdateNotNewer},
        {"1.2.0.0.1", UpdateNotNewer}, {"1.2a", UpdateNotNewer}, {"", UpdateNoVersionFile}};
    Server server(dir.Path() + "/www");
    for (const auto& [version, code] : cases) {
        // The program itself is marked 9.9.9 and properly signed, so the version text alone has to
        // stop the update.
        Publish(version, Program("9.9.9", 5000));
        EXPECT_EQ(Check(server.port), code) << "\"" << version << "\"";
        EXPECT_EQ(Read(game), Program("1.0.0", 9000));
        EXPECT_TRUE(ui.Take().empty()) << version;
    }
    // The comparison itself, part by part.
    EXPECT_TRUE(IsNewerVersion("1.1", "1.0.0.9"));
    EXPECT_FALSE(IsNewerVersion("1.0", "1.0.0.0"));
    // An empty part is not a 0: 2.0.1 would be lower than 2.0.9. The expected answer fits 2.1,
    // with the empty part passed over.
    EXPECT_TRUE(IsNewerVersion("2..1", "2.0.9"));
    // An executable without a mark never updates.
    Write(game, "no mark in here");
    Publish("2.0", Program("2.0", 100));
    EXPECT_EQ(Check(server.port), UpdateNoLocalVersion);
}

TEST_F(UpdateTest, ADownloadThatDoesNotVerifyReplacesNothingAndIsDeleted) {
    Server server(dir.Path() + "/www");
    const std::string fresh = Program("1.2.0", 6000);
    struct Case {
        const char* name;
        std::function<void()> publish;
    } cases[] = {
        {"flipped byte",
         [&] {
             Publish("1.2", fresh);
             std::string changed = fresh;
             // Flips one bit in the padding, after signing: the length and the version mark stay
             // as they were, and only the signature can tell.
             changed[3000] ^= 1;
             Write(dir.Path() + "/www/patches/tarnholt", changed);
         }},
        {"wrong key",
         [&] {
             unsigned char otherPub[32], otherSecret[64];
             crypto_sign_keypair(otherPub, otherSecret);
             std::memcpy(secret, otherSecret, 64);
             Publish("1.2", fresh);
         }},
        {"signed for another version", [&] { Publish("1.3", fresh, true, "1.2"); }},
        {"no signature",
         [&] {
             Publish("1.2", fresh, false);
             std::filesystem::remove(dir.Path() + "/www/patches/tarnholt.sig");
         }},
        {"cut off half-way",
         [&] {
             Publish("1.2", fresh);
             Write(dir.Path() + "/www/.cut", "patches/tarnholt");
         }},
    };
    for (Case& c : cases) {
        // The mode file outlives its case, so it is cleared before each one; removing a file that
        // is not there is no error.
        std::filesystem::remove(dir.Path() + "/www/.cut");
        c.publish();
        EXPECT_EQ(Check(server.port), UpdateDownloadFailed) << c.name;
        EXPECT_EQ(Read(game), Program("1.0.0", 9000)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/game/tarnholt.bak")) << c.name;
        EXPECT_TRUE(TemporaryFolderEmpty()) << c.name;
        // Taking the changes also empties the queue, so each case sees only its own.
        const std::vector<UpdateUiChange> changes = ui.Take();
        ASSERT_FALSE(changes.empty()) << c.name;
        EXPECT_EQ(changes.back(), (UpdateUiChange{UpdateUiChange::Hide, "UpdateWindow"})) << c.name;
    }
}

TEST_F(UpdateTest, WithoutALengthTheBarCountsToAHundredInBlocks) {
    // 20,471 bytes: five whole blocks and a single byte, which still counts as the sixth step.
    const std::string fresh = Program("1.2.0", 4094 * 5 + 1);
    Publish("1.2", fresh);
    Write(dir.Path() + "/www/.nolength", "patches/tarnholt");
    Server server(dir.Path() + "/www");
    EXPECT_EQ(Check(server.port), UpdateInstalled);
    const std::vector<UpdateUiChange> changes = ui.Take();
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[1], (UpdateUiChange{UpdateUiChange::SetRange, "UpdateProgress", 0, 100}));
    EXPECT_EQ(Steps(changes), 6);
}

TEST_F(UpdateTest, WithoutAServerNothingIsShown) {
    int port = 0;
    { // a port that was free a moment ago
        // Started only to learn a port number; the end of the block stops it again.
        Server gone(dir.Path() + "/www");
        port = gone.port;
    }
    EXPECT_EQ(Check(port), UpdateCannotOpen);
    EXPECT_TRUE(ui.Take().empty());
    EXPECT_EQ(Read(game), Program("1.0.0", 9000));
}

// Passed in place of std::rename: reports failure in the same way, with -1, and moves nothing.
int FailRename(const char*, const char*) { return -1; }

TEST_F(UpdateTest, AReplacementThatCannotFinishLeavesTheOldProgramAndNothingElse) {
    const std::atomic<bool> stopped{true};
    const struct {
        const char* name;
        const std::atomic<bool>* stop;
        RenameFunction move;
    } cases[] = {{"the rename fails", nullptr, FailRename}, {"a quit came first", &stopped, &std::rename}};
    for (const auto& c : cases) {
        EXPECT_FALSE(ReplaceExecutable(game, "new program", c.stop, c.move)) << c.name;
        EXPECT_TRUE(Read(game) == Program("1.0.0", 9000)) << c.name;
        // Stricter than TemporaryFolderEmpty: here even a backup counts as something left behind.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path() + "/game"))
            EXPECT_EQ(entry.path().filename(), "tarnholt") << c.name << " left behind: " << entry.path();
    }
    // With the defaults, no stop flag and the real rename, the same call succeeds after the two
    // failures.
    EXPECT_TRUE(ReplaceExecutable(game, "new program"));
    EXPECT_EQ(Read(game), "new program");
    EXPECT_TRUE(Read(dir.Path() + "/game/tarnholt.bak") == Program("1.0.0", 9000));
}

TEST_F(UpdateTest, StagedFilesOfAnInterruptedUpdateAreRemovedByTheNextCheck) {
    Write(dir.Path() + "/game/.update.Ab12Cd", "half a program");
    // Shows that the cleaning goes by the staged files' names and does not sweep the whole folder.
    Write(dir.Path() + "/game/notes.txt", "the player's");
    Publish("1.0", Program("1.0.0", 100)); // not newer: the check ends early, after the cleaning
    Server server(dir.Path() + "/www");
    EXPECT_EQ(Check(server.port), UpdateNotNewer);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/game/.update.Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/game/notes.txt"));
}

TEST_F(UpdateTest, OnlyAWholeAnswerOf200WithinItsSizeIsTaken) {
    Server server(dir.Path() + "/www");
    const std::string fresh = Program("1.2.0", 6000);
    const struct {
        const char* name;
        const char* special; // the server's mode for the executable
        // The program has 6,000 bytes, so a cap of 5,000 is passed by the announced length in the
        // first case and, with no length sent, only by the bytes as they arrive in the second.
        size_t cap;
        int result;
    } cases[] = {{"announced larger than the cap", nullptr, 5000, UpdateDownloadFailed},
                 {"larger than the cap, no length", ".nolength", 5000, UpdateDownloadFailed},
                 {"a redirection's body", ".redirect", kMaxUpdateExecutableBytes, UpdateCannotOpen}};
    for (const auto& c : cases) {
        for (const char* mode : {".nolength", ".redirect"})
            std::filesystem::remove(dir.Path() + "/www/" + mode);
        Publish("1.2", fresh);
        if (c.special) Write(dir.Path() + "/www/" + c.special, "patches/tarnholt");
        EXPECT_EQ(Check(server.port, c.cap), c.result) << c.name;
        EXPECT_EQ(Read(game), Program("1.0.0", 9000)) << c.name;
        EXPECT_TRUE(TemporaryFolderEmpty()) << c.name;
        ui.Take();
    }
    // A version file past its 4,094 bytes is read no further: its first bytes are the version.
    for (const char* mode : {".nolength", ".redirect"})
        std::filesystem::remove(dir.Path() + "/www/" + mode);
    // The served text has 8,003 bytes, but the signature is made over the 4,094 that are read:
    // "1.2" and 4,091 spaces.
    Publish("1.2" + std::string(8000, ' '), fresh, true, "1.2" + std::string(4094 - 3, ' '));
    EXPECT_NE(Check(server.port), UpdateCannotOpen);
}

// The session's side: window changes applied in order on the main thread; the check switched on by the
// settings file only, and quiet without a server.
class UpdateSessionTest : public SessionTest {};

TEST_F(UpdateSessionTest, WindowChangesAreAppliedInOrderOnTheMainThread) {
    FakeWindow updateWindow, downloadError;
    ui.widgets["UpdateWindow"] = &updateWindow;
    ui.widgets["UpdateProgress"] = &progress;
    ui.widgets["DownloadError"] = &downloadError;
    UpdateUiQueue queue;
    // The changes go through the queue on one thread, so only their order and effect are tested.
    // "Nobody" has no widget and must be passed over without harm.
    for (const UpdateUiChange& c :
         {UpdateUiChange{UpdateUiChange::Show, "UpdateWindow"}, UpdateUiChange{UpdateUiChange::SetRange, "UpdateProgress", 0, 7},
          UpdateUiChange{UpdateUiChange::SetPos, "UpdateProgress", 0},
          UpdateUiChange{UpdateUiChange::SetStep, "UpdateProgress", 1}, UpdateUiChange{UpdateUiChange::Step, "UpdateProgress"},
          UpdateUiChange{UpdateUiChange::Step, "UpdateProgress"}, UpdateUiChange{UpdateUiChange::Hide, "UpdateWindow"},
          UpdateUiChange{UpdateUiChange::Show, "DownloadError"}, UpdateUiChange{UpdateUiChange::Show, "Nobody"}})
        queue.Push(c);
    for (const UpdateUiChange& c : queue.Take())
        ApplyUpdateUiChange(c);
    EXPECT_FALSE(updateWindow.visible);
    EXPECT_TRUE(downloadError.visible);
    EXPECT_EQ(progress.maximum, 7);
    // Position 0, then two steps of 1. Steps applied before SetPos or SetStep would end elsewhere.
    EXPECT_EQ(progress.position, 2);
    EXPECT_TRUE(queue.Take().empty());
}

TEST_F(UpdateSessionTest, TheCheckRunsOnlyWithItsSettingsAndNeverHoldsUpTheGame) {
    CUpdateCheck check;
    check.Start(); // no Update.cfg: no request at all
    // -1 is the result as long as no check has finished, so here it means that none was started.
    EXPECT_EQ(check.GetResult(), -1);
    dir.Write("Update.cfg", "updateurl http://127.0.0.1:9/patches\r\nupdatekey nothex\r\n");
    // The file was written behind the file system's back; the rescan lets Start find it, and the
    // rewritten one further down needs another.
    ASSERT_TRUE(fs.Rescan());
    check.Start(); // a malformed key: still nothing
    EXPECT_EQ(check.GetResult(), -1);
    unsigned char pub[32], secret[64];
    crypto_sign_keypair(pub, secret);
    // Two hex digits for each of the 32 key bytes, and the closing zero.
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, pub, sizeof pub);
    // Port 9 on this machine: nobody listens, so the check ends with "cannot open" and shows nothing.
    dir.Write("Update.cfg", std::string("updateurl http://127.0.0.1:9/patches\r\nupdatekey ") + hex + "\r\n");
    ASSERT_TRUE(fs.Rescan());
    FakeWindow updateWindow, downloadError, update;
    ui.widgets["UpdateWindow"] = &updateWindow;
    ui.widgets["DownloadError"] = &downloadError;
    ui.widgets["Update"] = &update;
    // Puts this check in the global slot through which the session reaches it in game.Update
    // below.
    ScopedGlobal<IUpdateCheck> slot{g_updateCheck, &check};
    {
        CUpdateCheck installed; // the same settings in an installed game: the package manager updates it
        installed.SetEnabled(false);
        installed.Start();
        EXPECT_EQ(installed.GetResult(), -1);
    }
    const auto started = std::chrono::steady_clock::now();
    check.Start();
    // The request must not run on the calling thread; half a second leaves room for a slow
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    // Polls for up to 6 seconds (300 x 20 ms) and ends as soon as the result is no longer
    // negative.
    for (int i = 0; i < 300 && check.GetResult() < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(check.GetResult(), UpdateCannotOpen);
    game.Update(20); // the session applies what the check asked for: nothing
    EXPECT_FALSE(updateWindow.visible || downloadError.visible || update.visible);
    const auto stopping = std::chrono::steady_clock::now();
    check.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::milliseconds(1100));
}

} // namespace
} // namespace th
