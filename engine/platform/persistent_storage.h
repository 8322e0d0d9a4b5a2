#pragma once
// Where the persistent data folder really lives. On the desktop it is a folder on disk and a written file
// is already stored; in a browser the folder is a copy in memory of the page's IndexedDB storage, which
// must be told to store what changed.

namespace kv {

/// Stores the persistent folder's changes where they outlive the program: in a browser, starts writing
/// them to IndexedDB (finishing shortly after, in the background); on the desktop nothing to do.
void StorePersistentFiles();

}  // namespace kv
