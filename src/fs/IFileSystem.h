// The file system's interface: one view over the loose files of the program folder and its pack archives.
// Paths keep the program's own form (".\UIFiles\ui.lua": backslashes, exact case). Reached through g_fileSystem.
#pragma once

#include <memory>
#include <string>

#include "core/IEngine.h"

namespace th {

enum FileMode { FileRead = 0, FileWrite = 1, FileAppend = 2 };
enum SeekOrigin { SeekStart = 0, SeekCurrent = 1, SeekFromEnd = 2 };

// An open file, loose or packed. Owned by the caller of Open and released with IFileSystem::Close.
class IFile {
public:
    virtual ~IFile() = default;

    // The last path component.
    virtual const char* GetFileName() = 0;
    // Every component but the last, each followed by a backslash.
    virtual const char* GetPath() = 0;
    // The text after the first "." of the name, upper-cased.
    virtual const char* GetExtension() = 0;
    virtual void Flush() = 0;
    // Bytes read; 0 in write and append modes.
    virtual int Read(void* buffer, int count) = 0;
    // Bytes written; 0 in read mode and for packed files.
    virtual int Write(const void* data, int count) = 0;
    virtual int Printf(const char* format, ...) TH_PRINTF(2, 3) = 0;
    // Reads one line into the buffer (capacity includes the terminating zero).
    virtual void ReadLine(char* buffer, int capacity) = 0;
    // The size when the file was opened (0 in write mode).
    virtual int GetSize() = 0;
    virtual int Tell() = 0;
    virtual bool IsEOF() = 0;
    virtual bool IsPacked() = 0;
    virtual void Rewind() = 0;
    virtual void SeekEnd() = 0;
    virtual void Seek(int offset, int origin) = 0;
    // The stream of a loose file, the memory block of a packed one.
    virtual void* GetHandle() = 0;
};

// Names of one directory's entries, in byte order. Released with IFileSystem::FreeList.
class IFileList {
public:
    virtual ~IFileList() = default;
    virtual const char* GetDirectory() = 0;
    virtual int GetCount() = 0;
    virtual const char* GetEntry(int index) = 0;
};

class IFileSystem {
public:
    virtual ~IFileSystem() = default;

    // Prints "Initializing File System...\n".
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // CloseAll, then Mount.
    virtual bool Rescan() = 0;
    // Indexes the loose files and opens every pack; false when a pack directory cannot be read.
    virtual bool Mount() = 0;
    // Frees the loose index, every pack handle and every pack index.
    virtual void CloseAll() = 0;
    // Filter "\" lists sub-directories, another text the files of that upper-cased extension, null all files.
    // Null when the directory is in no index.
    virtual IFileList* ListDirectory(const char* path, const char* filter) = 0;
    virtual void FreeList(IFileList* list) = 0;
    // Size of the file (0 when it cannot be opened); with `out`, the contents plus a terminating zero byte.
    virtual int ReadWhole(const char* path, std::unique_ptr<char[]>* out) = 0;
    virtual void WriteWhole(const char* path, const void* data, int length) = 0;
    // A new open file, or null. Loose files win over packed ones; packed files are read-only.
    virtual IFile* Open(const char* path, int mode) = 0;
    // Closes and deletes; null is ignored.
    virtual void Close(IFile* file) = 0;
    // Closes a file opened for writing by this file system once every byte given to it is on the disk: the
    // stream flushed and synced, the size on disk compared with the bytes given (a full disk may have
    // refused some without a write saying so), the stream closed. The file is deleted either way (as Close
    // does). False with `error` set (an errno value; EIO when the disk kept fewer bytes without saying why)
    // when anything failed, or when the file is not one this file system opened for writing.
    virtual bool FinishWrite(IFile* file, int& error) = 0;
    // Makes a finished file (FinishWrite) the file at `path`: renames it over the old file in one step, so
    // that a crash leaves either the old file or the new one, then syncs the folder. Both paths must be in
    // the same folder. False with `error` set, the old file untouched and the temporary file removed, when
    // it cannot.
    virtual bool ReplaceFile(const char* temporaryPath, const char* path, int& error) = 0;
    // Deletes a file of the folder that writes go to (the player's, when there is one); never a packed or
    // shipped file of an installed game. False when there is no such file or it cannot be deleted. Like a
    // write, the index keeps the file until the next mount.
    virtual bool RemoveFile(const char* path) = 0;
    // The disk path a write of `path` goes to (in the player's folder when there is one), for files written
    // by other libraries (an animation); empty for a path that would leave the program's folders.
    virtual std::string WritePath(const char* path) = 0;
};

// The one IFileSystem of the program (see core/Globals.cpp).
extern IFileSystem* g_fileSystem;

} // namespace th
