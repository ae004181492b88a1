#pragma once

#include "kvbase/util/text/String.h"

#include <vector>

// Folder operations. Failures throw Util::Exception::FileIO with the caller's
// folder in the detail. Stateless; any thread; not real-time safe.
namespace Util::Dir {

bool Exists(const String& path);
// True when the folder (its last level) was created by this call, false when
// it existed already. Recursive creation makes every missing level, the last
// one included whether or not the path ends with a separator.
bool Create(const String& path, bool recursive);

// Entry names (not paths) matching a pattern with at most one "*" (prefix and
// suffix compared without ASCII case), sorted in String order. The out list is
// cleared first unless append is set; the whole list is sorted either way.
void ListFiles(const String& folder, std::vector<String>& out, const String& pattern = String(), bool append = false,
               bool includeFolders = false);
void ListFolders(const String& folder, std::vector<String>& out, const String& pattern = String(), bool append = false);
// The same for a folder already in native form; no existence test first.
void ListFilesFiltered(const String& nativeFolder, std::vector<String>& out, const String& pattern = String(),
                       bool append = false, bool includeFolders = false);
void ListFoldersFiltered(const String& nativeFolder, std::vector<String>& out, const String& pattern = String(),
                         bool append = false);

// The names of a native folder's sub-folders (links to folders included) and of its other
// entries, in one pass and in the file system's order, no pattern. Without either list it stops
// at the first folder. Answers whether there is a folder; a folder that cannot be walked lists
// nothing.
bool ListEntries(const String& nativeFolder, std::vector<String>* folders, std::vector<String>* files);

// Removes an empty folder; nothing when it does not exist. Never recursive.
void Remove(const String& path);

} // namespace Util::Dir
