// thsign: the keys and signatures of the online update. A release is signed with the secret key; the game
// checks the signature with the public key from ".\Update.cfg" before it installs anything.
//
//   thsign keygen [--force] PUB SECRET  a new key pair: PUB and SECRET as hex text (SECRET readable by you
//                                       only); existing key files are kept unless --force
//   thsign sign SECRET update.ini EXE   writes EXE.sig, a signature over update.ini, a zero byte and EXE
//   thsign verify PUB update.ini EXE    checks EXE.sig; exit 0 when it verifies
//   thsign version EXE                  prints the version marked inside an executable
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/update/Version.h"

namespace {

constexpr const char* kUsage =
    "usage: thsign keygen [--force] PUB SECRET\n"
    "       thsign sign SECRET update.ini EXE\n"
    "       thsign verify PUB update.ini EXE\n"
    "       thsign version EXE\n"
    "  keygen writes a new Ed25519 key pair as hex text; the public key goes into the game's Update.cfg\n"
    "  (\"updatekey\"), the secret key stays with whoever makes releases. sign writes EXE.sig, a detached\n"
    "  signature over the bytes of update.ini, one zero byte and the bytes of EXE. verify checks it.\n"
    "  keygen never overwrites a key file unless given --force (a lost secret key cannot sign releases\n"
    "  that installed games accept).\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "thsign: %s\n", message.c_str());
    return 1;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Writes a new file, that only its owner can read when `secret`. An existing file is replaced only when
// `replace` (removed first, so the new file gets its own mode, not the old one's).
bool WriteFile(const std::string& path, const std::string& bytes, bool secret, bool replace) {
    if (replace) unlink(path.c_str());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, secret ? 0600 : 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == bytes.size() && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

std::string Hex(const unsigned char* data, size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out + "\n";
}

bool ReadHexKey(const std::string& path, unsigned char* key, size_t size) {
    std::string text;
    if (!ReadFile(path, text)) return false;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    size_t length = 0;
    return text.size() == size * 2 && sodium_hex2bin(key, size, text.c_str(), text.size(), nullptr, &length, nullptr) == 0 &&
           length == size;
}

// The signed message: update.ini, one zero byte, the executable.
bool Message(const std::string& ini, const std::string& exe, std::string& message) {
    std::string version, program;
    if (!ReadFile(ini, version)) return Fail("cannot read " + ini), false;
    if (!ReadFile(exe, program)) return Fail("cannot read " + exe), false;
    message = version;
    message.push_back('\0');
    message += program;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return std::fputs(kUsage, stderr), 2;
    if (args[0] == "--help" || args[0] == "-h") return std::fputs(kUsage, stdout), 0;
    if (sodium_init() < 0) return Fail("libsodium did not start");
    const bool force = args.size() == 4 && args[0] == "keygen" && args[1] == "--force";
    if (args[0] == "keygen" && (args.size() == 3 || force)) {
        const std::string& pubPath = args[args.size() - 2];
        const std::string& secretPath = args[args.size() - 1];
        for (const std::string& path : {pubPath, secretPath})
            if (!force && access(path.c_str(), F_OK) == 0)
                return Fail(path + " exists; keygen keeps existing keys (--force replaces them)");
        unsigned char pub[crypto_sign_PUBLICKEYBYTES], secret[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pub, secret);
        // Both files are written under new names first and only then renamed into place, so a failure leaves
        // no half of a pair behind, and the old pair (with --force) as it was.
        const std::string secretNew = secretPath + ".new", pubNew = pubPath + ".new";
        std::string failed;
        if (!WriteFile(secretNew, Hex(secret, sizeof secret), true, true)) failed = secretPath;
        else if (!WriteFile(pubNew, Hex(pub, sizeof pub), false, true)) failed = pubPath;
        const int error = errno;
        sodium_memzero(secret, sizeof secret);
        if (failed.empty() &&
            (rename(secretNew.c_str(), secretPath.c_str()) != 0 || rename(pubNew.c_str(), pubPath.c_str()) != 0)) {
            const std::string reason = std::strerror(errno);
            unlink(secretNew.c_str());
            unlink(pubNew.c_str());
            return Fail("cannot put the key pair in place: " + reason);
        }
        if (!failed.empty()) {
            unlink(secretNew.c_str());
            unlink(pubNew.c_str());
            return Fail("cannot write " + failed + ": " + std::strerror(error) + " (no key file was written)");
        }
        return 0;
    }
    if (args[0] == "sign" && args.size() == 4) {
        unsigned char secret[crypto_sign_SECRETKEYBYTES];
        if (!ReadHexKey(args[1], secret, sizeof secret)) return Fail(args[1] + " is not a secret key made by thsign keygen");
        std::string message;
        if (!Message(args[2], args[3], message)) return 1;
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), secret);
        sodium_memzero(secret, sizeof secret);
        if (!WriteFile(args[3] + ".sig", std::string(reinterpret_cast<char*>(signature), sizeof signature), false, true))
            return Fail("cannot write " + args[3] + ".sig");
        std::printf("signed %s\n", (args[3] + ".sig").c_str());
        return 0;
    }
    if (args[0] == "verify" && args.size() == 4) {
        unsigned char pub[crypto_sign_PUBLICKEYBYTES];
        if (!ReadHexKey(args[1], pub, sizeof pub)) return Fail(args[1] + " is not a public key made by thsign keygen");
        std::string message, signature;
        if (!Message(args[2], args[3], message)) return 1;
        if (!ReadFile(args[3] + ".sig", signature) || signature.size() != crypto_sign_BYTES)
            return Fail("no signature " + args[3] + ".sig");
        if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                        reinterpret_cast<const unsigned char*>(message.data()), message.size(), pub) != 0)
            return Fail("the signature does not verify");
        std::printf("the signature verifies\n");
        return 0;
    }
    if (args[0] == "version" && args.size() == 2) {
        const std::string version = th::ReadExecutableVersion(args[1]);
        if (version.empty()) return Fail(args[1] + " has no version mark");
        std::printf("%s\n", version.c_str());
        return 0;
    }
    std::fprintf(stderr, "thsign: unknown command or wrong number of arguments\n%s", kUsage);
    return 2;
}
