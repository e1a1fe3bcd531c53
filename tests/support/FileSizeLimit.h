// A full disk without root: while one lives, files written by this process cannot grow past `bytes`
// (RLIMIT_FSIZE), and a write past it fails with EFBIG instead of raising SIGXFSZ, as on a full disk.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace th {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    sighandler_t m_handler = SIG_DFL;
};

} // namespace th
