// Loading a mission's map into a run: the file opened and its header checked at once, then a record a step
// under the loading bar (the session takes as many steps a frame as kLoadingFrameMs pays for), so that a large
// map never stalls the screen.
#pragma once

#include <cstdint>
#include <string>

namespace th {

// The processor time a frame of loading spends reading records, at least one a frame.
inline constexpr double kLoadingFrameMs = 8;

class FactoryRun;
class IFile;

class MissionLoader {
public:
    MissionLoader() = default;
    MissionLoader(const MissionLoader&) = delete;
    MissionLoader& operator=(const MissionLoader&) = delete;

    // Opens the map at `path` for loading; false when it cannot be played (no file, a header that does not
    // read, or a time limit the editor refuses: logged), and the map open before stays open.
    bool Open(const std::string& path);
    // The open map's goal: its time limit in seconds and the red cars to build.
    int TimeLimit() const { return m_timeLimit; }
    int CarTarget() const { return m_carTarget; }
    // What a frame of loading did.
    enum class Step {
        Began,    // the factory was cleared and a new floor laid
        Record,   // one more record is in the scene
        Failed,   // a record did not load: the file is closed and the map taken down (the message logged)
        Finished, // every record is in: the file is closed
    };
    Step LoadStep(FactoryRun& run);
    // The records the map has: the loading bar's range.
    int RecordCount() const { return m_recordCount; }
    const std::string& Path() const { return m_path; }
    // The checksum of the open map's bytes, which its runs keep; 0 when the file could not be read whole.
    uint32_t Checksum() const { return m_checksum; }
    // Closes the map file (the session does at its end: a loader left open holds it).
    void Close();

    // The checksum a best run keeps of its map's bytes, so that it plays back only on that map.
    static uint32_t ChecksumOf(const std::string& path);

private:
    IFile* m_file = nullptr;
    std::string m_path;
    uint32_t m_checksum = 0;
    int m_next = -1; // the record to read next; -1 before the first frame
    int m_recordCount = 0;
    int m_timeLimit = 0, m_carTarget = 0;
};

} // namespace th
