#pragma once
// Where the persistent data folder really lives. On the desktop it is a folder on disk and a written file
// is already stored; in a browser the folder is a copy in memory of the page's IndexedDB storage, which
// must be told to store what changed.

namespace kv {

/// Makes every later whole-file write of the persistent data folder reach lasting storage: in a browser,
/// each write starts storing the folder in IndexedDB (done shortly after, in the background). Nothing to
/// do on the desktop. Call once at start-up.
void ConnectPersistentStorage();

}  // namespace kv
