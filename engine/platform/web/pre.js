// The page's side of the web build, run before the game's main.
// - The game's options come from the page's address: ?autoplay&levels=2 gives --autoplay --levels 2.
// - The persistent data folder ($XDG_DATA_HOME/Korvessa, the save file's home) is kept in the browser's
//   IndexedDB: read in before main starts, and stored again after every write (korvessaStore, called by
//   the engine), so a closed tab loses nothing that was saved.

(function () {
  // Only the options that change how the game runs, never where it reads or writes its files.
  var allowed = { autoplay: false, levels: true, seed: true, 'max-seconds': true, demo: false, msaa: true,
                  'quit-after': true, stats: false, 'trace-input': false };
  var args = ['--stats'];
  if (typeof location !== 'undefined') {
    new URLSearchParams(location.search).forEach(function (value, key) {
      if (!(key in allowed)) {
        console.warn('korvessa: ignoring the address option ' + key);
        return;
      }
      if (key === 'stats') return;
      args.push('--' + key);
      if (allowed[key]) args.push(value);
    });
  }
  Module['arguments'] = args;
})();

var korvessaStorage = { root: '/persistent', busy: false, again: false, stores: 0, error: '' };

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['XDG_DATA_HOME'] = korvessaStorage.root;
  FS.mkdir(korvessaStorage.root);
  try {
    FS.mount(IDBFS, {}, korvessaStorage.root);
  } catch (e) {
    korvessaStorage.error = String(e);
    console.error('korvessa: no browser storage, progress will not outlive this page: ' + e);
    return;
  }
  addRunDependency('korvessa-storage');
  FS.syncfs(true, function (err) {
    if (err) {
      korvessaStorage.error = String(err);
      console.error('korvessa: cannot read the saved game from the browser storage: ' + err);
    }
    removeRunDependency('korvessa-storage');
  });
});

Module['korvessaStore'] = function () {
  if (korvessaStorage.error) return;
  if (korvessaStorage.busy) {
    korvessaStorage.again = true;
    return;
  }
  korvessaStorage.busy = true;
  FS.syncfs(false, function (err) {
    korvessaStorage.busy = false;
    if (err) console.error('korvessa: the save could not be stored in the browser: ' + err);
    else korvessaStorage.stores++;
    if (korvessaStorage.again) {
      korvessaStorage.again = false;
      Module['korvessaStore']();
    }
  });
};

// For the page and its tests: true once every write has reached the browser's storage.
Module['korvessaStored'] = function () {
  return !korvessaStorage.busy && !korvessaStorage.again;
};

// Browsers let a page start its sound only from a gesture, and phones differ in which one counts (some
// only the end of a touch), so every kind of gesture resumes it, for as long as it is not running (a
// phone call or another app may suspend it again).
if (typeof document !== 'undefined') {
  ['touchstart', 'touchend', 'pointerdown', 'pointerup', 'mousedown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, function () {
      var sdl = Module['SDL2'];
      var context = sdl && sdl.audioContext;
      if (context && context.state === 'suspended') context.resume();
    }, true);
  });
}
