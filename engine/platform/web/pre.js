// The page's side of the web build, run before the game's main.
// - The game's options come from the page's address: ?autoplay&levels=2 gives --autoplay --levels 2.
// - ?replay asks for a replay file and plays it (never a path from the address); ?record records the game and
//   offers it to save.
// - The persistent data folder ($XDG_DATA_HOME/Korvessa, the save file's home) is kept in the browser's
//   IndexedDB: read in before main starts, and stored again after every write (korvessaStore, called by
//   the engine), so a closed tab loses nothing that was saved. Where the browser keeps nothing (no
//   IndexedDB, storage blocked, full), the game plays on and the page says so.
// - The drawing buffer's pixel ratio is capped at 2 and scaled by the game's dynamic resolution.
// - Phone comforts: fullscreen and an upright screen from the first touch, the screen kept awake while
//   the game runs, vibration for the game's haptics.

// [options] Only the options that change how the game runs, never where it reads or writes its files. Each
// goes to the game's parser as --key=value (a value such as -1 is then never read as an option), and its
// refusals are shown in the address's own words: "seed=" where the parser says "--seed".
var korvessaAddress = { written: {} };
var korvessaRecorded = '/replay/recorded.kvr';  // ?record writes here, in the page's memory
(function () {
  var allowed = { autoplay: false, levels: true, seed: true, 'max-seconds': true, demo: false, msaa: true,
                  'quit-after': true, stats: false, 'trace-input': false };
  var args = ['--stats'];
  var refusal = '';
  if (typeof location !== 'undefined') {
    new URLSearchParams(location.search).forEach(function (value, key) {
      // ?replay: the person gives the file; a path in the address is never read.
      if (key === 'replay' || key === 'record') {
        korvessaAddress[key] = true;
        if (value !== '' && !refusal) {
          refusal = 'the address option ' + key + ' takes no value: ' +
                    (key === 'replay' ? 'the page asks for the replay file' : 'the page offers the replay to save') +
                    ' (write ?' + key + ', not ?' + key + '=' + (value.length > 40 ? value.slice(0, 40) + '...' : value) + ')';
        }
        return;
      }
      if (!(key in allowed)) {
        console.warn('korvessa: ignoring the address option ' + key);
        return;
      }
      korvessaAddress.written['--' + key] = { name: allowed[key] ? key + '=' : key, value: value };
      if (!allowed[key] && value !== '' && !refusal) {
        refusal = 'the address option ' + key + ' takes no value (write ?' + key + ', not ?' + key + '=' + value + ')';
      }
      if (key === 'stats') return;
      args.push(allowed[key] ? '--' + key + '=' + value : '--' + key);
    });
  }
  Module['arguments'] = args;
  var show = Module['korvessaFailed'];
  Module['korvessaFailed'] = function (text) {
    if (show) show(korvessaInAddressWords(text));
  };
  if (refusal) {
    Module['noInitialRun'] = true;
    Module['preRun'] = Module['preRun'] || [];
    Module['preRun'].push(function () { Module['korvessaFailed'](refusal); });
  } else if (korvessaAddress.replay) {
    Module['preRun'] = Module['preRun'] || [];
    Module['preRun'].push(korvessaAskForReplay);
  } else if (korvessaAddress.record) {
    args.push('--record', korvessaRecorded);
    Module['preRun'] = Module['preRun'] || [];
    Module['preRun'].push(korvessaOfferRecording);
  }
})();

// [replay] ?replay: main waits until the person picks a replay file (korvessa --record makes one); its bytes
// go to /replay/given.kvr in the page's memory and the game plays it with --replay. A page of its own may
// call Module.korvessaGiveReplay(bytes) instead of using the file input shown here.
function korvessaAskForReplay() {
  addRunDependency('korvessa-replay');
  var input = document.getElementById('korvessa-replay-file');
  var panel = null;
  if (!input) {
    panel = document.createElement('div');
    panel.className = 'words';
    panel.style.top = '55%';
    panel.style.pointerEvents = 'auto';  // words over the game let touches through; this one takes them
    panel.innerHTML = '<label for="korvessa-replay-file">Choose a replay to play (a .kvr file)</label><br>' +
                      '<input type="file" id="korvessa-replay-file" accept=".kvr">';
    document.body.appendChild(panel);
    input = document.getElementById('korvessa-replay-file');
  }
  input.addEventListener('change', function () {
    var file = input.files && input.files[0];
    if (!file) return;
    file.arrayBuffer().then(function (buffer) {
      if (panel) panel.remove();
      Module['korvessaGiveReplay'](new Uint8Array(buffer));
    });
  });
}

// ?record: the game is recorded in the page's memory as it is played, and a small button saves it as a file
// (a download) whenever the person wants, to its last whole frame; the desktop plays it with --replay.
function korvessaOfferRecording() {
  FS.mkdirTree('/replay');
  var button = document.createElement('button');
  button.id = 'korvessa-save-replay';
  button.textContent = 'Save the replay';
  button.style.cssText = 'position: fixed; top: 4px; left: 50%; transform: translateX(-50%); z-index: 5; ' +
                         'font: 13px sans-serif; padding: 4px 10px; opacity: 0.85;';
  button.addEventListener('click', function () {
    var bytes = Module['korvessaRecording']();
    if (!bytes) return;
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = 'korvessa.kvr';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  });
  document.body.appendChild(button);
}

// The recording's bytes so far, or null before there are any.
Module['korvessaRecording'] = function () {
  try {
    return FS.readFile(korvessaRecorded);
  } catch (e) {
    return null;
  }
};

Module['korvessaGiveReplay'] = function (bytes) {
  if (Module['korvessaReplayGiven']) return;  // once: main takes one replay
  Module['korvessaReplayGiven'] = true;
  FS.mkdirTree('/replay');
  FS.writeFile('/replay/given.kvr', bytes);
  Module['arguments'].push('--replay', '/replay/given.kvr');
  removeRunDependency('korvessa-replay');
};

// "--seed: '-1' is out of range: ..." reads "seed=-1 is refused: '-1' is out of range: ...".
function korvessaInAddressWords(text) {
  text = String(text);
  var lead = /^(--[a-z][a-z-]*): /.exec(text);
  var given = lead && korvessaAddress.written[lead[1]];
  if (given) {
    var value = given.value.length > 40 ? given.value.slice(0, 40) + '...' : given.value;
    text = given.name + value + ' is refused: ' + text.slice(lead[0].length);
  }
  return text.replace(/--[a-z][a-z-]*/g, function (option) {
    return korvessaAddress.written[option] ? korvessaAddress.written[option].name : option;
  });
}

// [storage] The folder's files live in one IndexedDB object store, one record a file (the layout earlier
// builds wrote, so their saves still load). A store writes every changed file and removes every removed
// one in a single transaction: it commits whole or not at all, so a failed store leaves the stored save
// as it was. Nothing is stored unless the stored folder was read whole first: a store after a failed
// read would replace the saved progress with a fresh game's.
var korvessaStorage = {
  root: '/persistent', db: null, known: {}, busy: false, again: false, stores: 0, failures: 0,
  retry: null, reported: false, lost: '', dbName: '/persistent', storeName: 'FILE_DATA'
};

function korvessaStorageLost(why) {
  korvessaStorage.lost = korvessaStorage.lost || String(why);
  if (korvessaStorage.reported) return;
  korvessaStorage.reported = true;
  console.warn('korvessa: progress cannot be saved in this browser: ' + why);
  if (typeof document !== 'undefined') {
    var notice = document.getElementById('notice');
    if (notice) notice.hidden = false;
  }
}

function korvessaOpenStorage(done) {
  var finished = false;
  var finish = function (db, why) {
    if (finished) return;
    finished = true;
    done(db, why);
  };
  var factory = null;
  try {
    factory = typeof indexedDB !== 'undefined' ? indexedDB : null;
  } catch (e) {
    return finish(null, e);  // some browsers throw on the mere access when storage is blocked
  }
  if (!factory) return finish(null, 'this browser has no IndexedDB');
  var request;
  try {
    request = factory.open(korvessaStorage.dbName, 21);
  } catch (e) {
    return finish(null, e);
  }
  request.onupgradeneeded = function () {
    var db = request.result;
    var store = db.objectStoreNames.contains(korvessaStorage.storeName)
      ? request.transaction.objectStore(korvessaStorage.storeName)
      : db.createObjectStore(korvessaStorage.storeName);
    if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
  };
  request.onsuccess = function () { finish(request.result, null); };
  request.onerror = function (e) {
    e.preventDefault();
    finish(null, request.error || 'the storage refused to open');
  };
  request.onblocked = function () { finish(null, 'the storage is held by another copy of the page'); };
  // A browser that never answers keeps nothing either; the game does not wait for it.
  setTimeout(function () { finish(null, 'the storage did not answer'); }, 5000);
}

// Every file below the root (temporary files of a write in progress left out).
function korvessaLocalFiles() {
  var files = {};
  var walk = function (dir) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var p = dir + '/' + name, stat = FS.stat(p);
      if (FS.isDir(stat.mode)) walk(p);
      else if (FS.isFile(stat.mode) && !/\.tmp$/.test(name)) files[p] = true;
    });
  };
  walk(korvessaStorage.root);
  return files;
}

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['XDG_DATA_HOME'] = korvessaStorage.root;
  FS.mkdir(korvessaStorage.root);
  addRunDependency('korvessa-storage');
  korvessaOpenStorage(function (db, why) {
    if (!db) {
      korvessaStorageLost(why);
      removeRunDependency('korvessa-storage');
      return;
    }
    try {
      var transaction = db.transaction([korvessaStorage.storeName], 'readonly');
      var request = transaction.objectStore(korvessaStorage.storeName).openCursor();
      var entries = [];
      request.onsuccess = function () {
        var cursor = request.result;
        if (cursor) {
          entries.push([cursor.key, cursor.value]);
          cursor.continue();
        }
      };
      transaction.oncomplete = function () {
        try {
          entries.sort(function (a, b) { return a[0] < b[0] ? -1 : 1; });  // folders before their files
          entries.forEach(function (e) {
            var path = e[0], entry = e[1];
            if (FS.isDir(entry.mode)) FS.mkdirTree(path, entry.mode);
            else if (FS.isFile(entry.mode)) {
              FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
              FS.writeFile(path, entry.contents, { canOwn: true });
              korvessaStorage.known[path] = true;
            }
          });
          korvessaStorage.db = db;
        } catch (err) {
          korvessaStorageLost(err);
        }
        removeRunDependency('korvessa-storage');
      };
      transaction.onabort = transaction.onerror = function (e) {
        if (e && e.preventDefault) e.preventDefault();
        korvessaStorageLost(transaction.error || 'the saved game could not be read');
        removeRunDependency('korvessa-storage');
        transaction.onabort = transaction.onerror = null;
      };
    } catch (err) {
      korvessaStorageLost(err);
      removeRunDependency('korvessa-storage');
    }
  });
});

// Called by the engine after every write of the folder. One store at a time; one asked for meanwhile
// follows it. A failed store is tried again once, two seconds later; failing again, the page says that
// progress cannot be saved (once), and every later save still tries.
Module['korvessaStore'] = function () {
  var s = korvessaStorage;
  if (!s.db) return;
  if (s.busy) {
    s.again = true;
    return;
  }
  s.busy = true;
  var local = korvessaLocalFiles(), settled = false;
  var end = function (err) {
    if (settled) return;
    settled = true;
    s.busy = false;
    if (err) {
      s.failures++;
      console.warn('korvessa: the save could not be stored in the browser: ' + err);
      // The first failure is tried again (by the store already asked for, or in two seconds).
      if (s.failures === 1) {
        if (!s.again) s.retry = setTimeout(function () { s.retry = null; Module['korvessaStore'](); }, 2000);
      } else korvessaStorageLost(err);
    } else {
      s.known = local;
      s.stores++;
      if (s.failures > 0) console.info('korvessa: the save is stored again');
      s.failures = 0;
      // Storage that came back: the notice would no longer be true.
      if (s.reported && typeof document !== 'undefined') {
        var notice = document.getElementById('notice');
        if (notice) notice.hidden = true;
        s.reported = false;
        s.lost = '';
      }
    }
    if (s.again) {
      s.again = false;
      Module['korvessaStore']();
    }
  };
  try {
    var transaction = s.db.transaction([s.storeName], 'readwrite', { durability: 'strict' });
    var store = transaction.objectStore(s.storeName);
    Object.keys(local).forEach(function (path) {
      var stat = FS.stat(path);
      store.put({ timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) }, path);
    });
    Object.keys(s.known).forEach(function (path) {
      if (!(path in local)) store.delete(path);
    });
    transaction.oncomplete = function () { end(null); };
    // A failed put aborts the whole transaction (its error is not prevented): nothing partial commits.
    transaction.onabort = function () { end(transaction.error || 'the store was aborted'); };
  } catch (err) {
    end(err);
  }
};

// For the page and its tests: true once every write has reached the browser's storage (or can never).
Module['korvessaStored'] = function () {
  var s = korvessaStorage;
  return !s.busy && !s.again && !s.retry;
};

// [page] Browsers let a page start its sound only from a gesture, and phones differ in which one counts
// (some only the end of a touch), so every kind of gesture resumes it, for as long as it is not running (a
// phone call or another app may suspend it again).
if (typeof document !== 'undefined') {
  ['touchstart', 'touchend', 'pointerdown', 'pointerup', 'mousedown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, function () {
      var sdl = Module['SDL2'];
      var context = sdl && sdl.audioContext;
      if (context && context.state === 'suspended') context.resume();
    }, true);
  });

  // The first touch on a phone's browser tab asks for the whole screen, upright, and for storage the
  // browser will not clear on its own. An installed app has its screen already; a refusal changes nothing.
  var firstGesture = function () {
    document.removeEventListener('touchend', firstGesture, true);
    document.removeEventListener('pointerup', firstGesture, true);
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
    var phone = window.matchMedia && matchMedia('(pointer: coarse)').matches;
    var app = window.matchMedia && matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches;
    var root = document.documentElement;
    if (!phone || app || document.fullscreenElement || !root.requestFullscreen) return;
    root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('portrait-primary');
    }).catch(function (e) { console.info('korvessa: no fullscreen: ' + e); });
  };
  document.addEventListener('touchend', firstGesture, true);
  document.addEventListener('pointerup', firstGesture, true);
}

// The screen stays awake while the game runs, and may sleep once it is paused, ended or out of sight
// (a hidden page loses its lock anyway; it is asked for again when the page comes back).
var korvessaAwake = { playing: false, lock: null, asking: false };
function korvessaKeepAwake() {
  var a = korvessaAwake;
  var want = a.playing && document.visibilityState === 'visible';
  if (want && !a.lock && !a.asking && navigator.wakeLock) {
    a.asking = true;
    navigator.wakeLock.request('screen').then(function (lock) {
      a.asking = false;
      a.lock = lock;
      lock.addEventListener('release', function () { if (a.lock === lock) a.lock = null; });
      if (!a.playing) korvessaKeepAwake();
    }, function () { a.asking = false; });
  } else if (!want && a.lock) {
    var lock = a.lock;
    a.lock = null;
    lock.release().catch(function () {});
  }
}
Module['korvessaPlaying'] = function (playing) {
  korvessaAwake.playing = !!playing;
  korvessaKeepAwake();
};
if (typeof document !== 'undefined') document.addEventListener('visibilitychange', korvessaKeepAwake);

// The game's haptics, as a phone's vibration where the browser has it. Browsers refuse (and complain in
// the console) before the page's first touch; the bot's games have none.
Module['korvessaVibrate'] = function (ms) {
  if (!navigator.vibrate) return;
  if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
  try {
    navigator.vibrate(ms);
  } catch (e) { /* refused: nothing to feel */ }
};

// [render] SDL sizes the drawing buffer by the page's pixel ratio (page_library.js asks here): a 3x phone
// draws at 2x, times the render scale the game's dynamic resolution chose. A new scale is applied through
// the resize SDL listens to, once no finger is on the screen (a held stick keeps its pixels).
var korvessaRender = { cap: 2, scale: 1, fingers: 0, pending: false };
Module['korvessaPixelRatio'] = function () {
  return Math.min((typeof devicePixelRatio === 'number' && devicePixelRatio) || 1, korvessaRender.cap) * korvessaRender.scale;
};
function korvessaApplyScale() {
  korvessaRender.pending = false;
  window.dispatchEvent(new Event('resize'));
}
Module['korvessaSetRenderScale'] = function (scale, samples) {
  console.info('korvessa: render scale ' + scale + ', ' + samples + ' samples');
  korvessaRender.scale = scale;
  if (korvessaRender.fingers > 0) korvessaRender.pending = true;
  else korvessaApplyScale();
};
if (typeof document !== 'undefined') {
  var korvessaCountFingers = function (e) {
    korvessaRender.fingers = e.touches ? e.touches.length : 0;
    if (korvessaRender.fingers === 0 && korvessaRender.pending) korvessaApplyScale();
  };
  ['touchstart', 'touchend', 'touchcancel'].forEach(function (type) {
    document.addEventListener(type, korvessaCountFingers, true);
  });
}

// Samples per pixel when the game chooses: none on a software renderer (which only the unmasked name
// tells), else what a graphics processor is asked for.
Module['korvessaAutoMsaa'] = function (gpu) {
  var gl = document.createElement('canvas').getContext('webgl2');
  if (!gl) return gpu;
  var info = gl.getExtension('WEBGL_debug_renderer_info');
  var name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
  var lose = gl.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();
  return /SwiftShader|llvmpipe|softpipe|Software/i.test(name) ? 0 : gpu;
};
