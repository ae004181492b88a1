#pragma once

#include "kvbase/util/text/String.h"

// Path texts. Inside the program a path is UTF-8 with "/" separators ("\" is
// accepted on input), may start with "~" and names a folder when it ends with
// a separator. The native form is what the operating system is handed: POSIX,
// "/" separators, no trailing separator.
//
// POSIX rules decide what is absolute: a leading separator. Drive letters,
// "\\?\" and a leading "//" are kept as text where that does no harm.
//
// Every function is stateless, never throws and may run on any thread; none is
// real-time safe (they allocate, and some read the environment or file system).
namespace Util::Path {

// True unless the path is empty or starts with a separator.
bool IsRelative(String path);
// "~" and "~/..." against $HOME ("/" when unset); other relative paths against
// the current folder. Nothing is simplified and no separator converted.
String ExpandHome(String path);
// Null for a blank path, else ExpandHome.
String Normalize(String path);
// Null for a blank path, else ExpandHome with "/" appended unless it ends with a separator.
String AsFolder(String path);
// The path value a stored text stands for: AsFolder with asFolder, else Normalize;
// an empty text gives an empty value.
String ValueFromText(String text, bool asFolder);
// Normalize of the two texts as they are; the folder must end with a separator.
String Combine(String folder, String relative);
String ToBackslashes(String path);
String ToForwardSlashes(String path);
// "/" separators, runs collapsed, trailing separators dropped, ".." applied
// to the name before it. The root stays: "/a/../.." gives "/".
String ResolveDotDot(String path);
// ResolveDotDot with exactly one trailing "/".
String Simplify(String path);
// The existing file's name as the file system spells it; the input unchanged
// when it does not exist.
String GetLongPath(String path);
String ToNative(String path);
// Native form ending with "/".
String ToNativeFolder(String path);
String ToCanonical(String path);
String ToCanonicalFolder(String path);
// Same simplified text (case-sensitive, as the file system is).
bool IsSame(String a, String b);
// The text before the last separator; "/" for the root, "." without a separator.
String GetParent(String path);
String GetParentFolder(String path);
// The last component, trailing separators ignored.
String GetFileName(String path);
String StripExtension(String name);
String GetBaseName(String path);
// Text after the last "." of the file name; empty (not null) without one.
String GetExtension(String path);
// The empty path, "/" and a drive root such as "C:/".
bool IsRoot(String path);
// Label of a folder-tree entry.
String GetDisplayName(String path);
// "file://" URL of an absolute path; null for a relative one.
String ToFileUrl(String path);

} // namespace Util::Path
