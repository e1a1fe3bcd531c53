// Loading a mission's map (see MissionLoader.h).
#include "game/session/run/MissionLoader.h"

#include "core/Crc32.h"
#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/maps/MapFile.h"
#include "game/maps/MissionCode.h"
#include "game/session/run/FactoryRun.h"
#include "scene/SceneManager.h"

namespace th {

uint32_t MissionLoader::ChecksumOf(const std::string& path) {
    std::string bytes;
    // Any outcome but a complete read within kMaxMapBytes gives 0, so a partly read file never
    // yields a checksum.
    return ReadCappedFile(*g_fileSystem, path.c_str(), kMaxMapBytes, bytes) == CappedRead::Read ? Crc32(bytes) : 0;
}

bool MissionLoader::Open(const std::string& path) {
    // Computed from a read of its own, so the handle opened next still starts at the header. It
    // stays in a local until the map is accepted.
    const uint32_t checksum = ChecksumOf(path);
    IFile* file = g_fileSystem->Open(path.c_str(), FileRead);
    if (!file) return false;
    MapHeader header;
    int timeLimit = 0;
    // Every refusal closes only the new handle and leaves the members untouched, which keeps the
    // earlier map usable.
    if (!ReadMapHeader(*file, header) || !TimeLimitSeconds(header.timeLimitMinutes, timeLimit)) {
        g_fileSystem->Close(file);
        return false;
    }
    // A limit the editor and the codes refuse (a map written by hand) would end the mission at once.
    if (const std::string why = TimeLimitProblem(header.timeLimitMinutes); !why.empty()) {
        g_fileSystem->Close(file);
        g_engine->Error("Can't play %s: its %s\n", path.c_str(), why.c_str());
        return false;
    }
    // The earlier file is released only now, before its pointer is overwritten. The new handle
    // stays open just past the header, where LoadStep goes on reading.
    Close();
    m_file = file;
    m_path = path;
    m_checksum = checksum;
    m_recordCount = header.entityCount;
    m_next = -1;
    m_timeLimit = timeLimit;
    m_carTarget = header.carTarget;
    return true;
}

MissionLoader::Step MissionLoader::LoadStep(FactoryRun& run) {
    // The first call only clears the run. A map with 2 records therefore takes four calls: Began,
    // Record, Record, Finished.
    if (m_next < 0) {
        run.Clear(true);
        ++m_next;
        return Step::Began;
    }
    if (m_next < m_recordCount) {
        std::string error;
        // Records are read in sequence from the one open handle; after Close the null check makes
        // this step fail.
        if (!m_file || !run.AddMapRecord(*m_file, error)) {
            if (!error.empty()) g_engine->Error("%s", error.c_str());
            g_engine->Error("Failed to load map: %s\n", m_path.c_str());
            Close();
            run.DestroyEntities();
            g_sceneManager->DestroyTerrain();
            return Step::Failed;
        }
        ++m_next;
        return Step::Record;
    }
    Close();
    return Step::Finished;
}

void MissionLoader::Close() {
    // Clearing the pointer makes a repeated Close harmless. Path, checksum and goals stay
    // readable.
    if (m_file) g_fileSystem->Close(m_file);
    m_file = nullptr;
}

} // namespace th
