// The data directory in the browser: SDL's per-user folder (/libsdl) lives
// in memory and is copied to IndexedDB. The copy is read before the game
// starts; the game asks for a new one after every settings commit and save
// (at that frame's end, where the folder is whole).
//
// One tab owns the folder: it holds the Web Lock "underdig-data" and its
// token stands in the database's owner record, which every copy checks in
// its own transaction. A second tab starts no game: it says that the game is
// open elsewhere and offers to take over; a tab that was taken over stops
// and writes nothing more.
//
// A copy writes the files that changed since the last copy that landed and
// deletes the ones this tab deleted, all in one transaction: a reload finds
// the last finished copy whole, and the save journal finishes or drops what
// it holds. Files this tab never knew of are never deleted.
var underdigStorageRoot = '/libsdl';
var underdigOwnerKey = 'underdig-owner';  // no timestamp: IDBFS's index never lists it as a file

// stored/failed: the highest copy number that landed / failed (the game
// reads them); problem: why the last failure (2 full, 3 refused, 4 open in
// another tab); known: what the database holds, path -> signature, null
// when that is not known (after the connection was lost); unread: the saved
// data could not be read at start, so nothing is written over it.
var underdigCopy = {
  writing: false, wanted: 0, stored: 0, failed: 0, problem: 0, reason: '', done: 0, failures: 0,
  owner: false, lost: false, known: null,
  token: Date.now().toString(36) + '-' + Math.random().toString(36).slice(2),
};
Module['underdigCopy'] = underdigCopy;

// FNV-1a over the bytes, with the size: whether a file changed.
function underdigSignature(bytes, mtime) {
  var h = 0x811c9dc5;
  for (var i = 0; i < bytes.length; ++i) {
    h ^= bytes[i];
    h = Math.imul(h, 0x01000193);
  }
  return mtime + ':' + bytes.length + ':' + (h >>> 0).toString(16);
}

// The folder as it stands: path -> { entry as IDBFS stores it, signature }.
function underdigSnapshot() {
  var files = {};
  (function walk(dir) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = PATH.join2(dir, name);
      var st = FS.stat(path);
      if (FS.isDir(st.mode)) {
        files[path] = { entry: { 'timestamp': st.mtime, 'mode': st.mode }, sig: 'dir' };
        walk(path);
      } else if (FS.isFile(st.mode)) {
        var contents = FS.readFile(path);
        files[path] = { entry: { 'timestamp': st.mtime, 'mode': st.mode, 'contents': contents },
          sig: underdigSignature(contents, st.mtime.getTime()) };
      }
    });
  })(underdigStorageRoot);
  return files;
}

function underdigSignatures(files) {
  var sigs = {};
  Object.keys(files).forEach(function (p) { sigs[p] = files[p].sig; });
  return sigs;
}

function underdigProblemOf(err) {
  var name = err && err.name;
  if (name === 'QuotaExceededError') return 2;
  if (err === 'elsewhere') return 4;
  return 3;
}

// The cached connection is dead (the site's storage was cleared, the
// browser closed it): the next copy opens a new one and, not knowing what
// that database holds, writes the whole folder.
function underdigDropConnection() {
  delete IDBFS.dbs[underdigStorageRoot];
  underdigCopy.known = null;
}

function underdigOpen(callback) {
  IDBFS.getDB(underdigStorageRoot, function (err, db) {
    if (!err && !db.underdigWatched) {
      db.underdigWatched = true;
      db.onclose = underdigDropConnection;
      db.onversionchange = function () { db.close(); underdigDropConnection(); };
    }
    callback(err, db);
  });
}

function underdigStartCopy(retried) {
  var c = underdigCopy;
  var covers = c.wanted;
  if (!c.owner) return underdigFinished(covers, 'elsewhere', retried);
  // What the database holds was never read: writing would put this run's
  // empty folder over the saved games.
  if (c.unread) return underdigFinished(covers, 'the saved data could not be read', retried);
  var now = underdigSnapshot();
  var known = c.known;
  var puts = [], dels = [];
  Object.keys(now).forEach(function (p) { if (!known || known[p] !== now[p].sig) puts.push(p); });
  if (known) Object.keys(known).forEach(function (p) { if (!now.hasOwnProperty(p)) dels.push(p); });
  c.writing = true;
  if (Module['underdigOnCopy']) Module['underdigOnCopy'](covers);  // the browser test's hook
  if (known && !puts.length && !dels.length) {
    setTimeout(function () { underdigFinished(covers, null, retried, now); }, 0);
    return;
  }
  underdigOpen(function (err, db) {
    if (err) return underdigFinished(covers, err, retried);
    var tx, refused = null;
    try {
      tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    } catch (e) {
      return underdigFinished(covers, e, retried);
    }
    var store = tx.objectStore(IDBFS.DB_STORE_NAME);
    var owner = store.get(underdigOwnerKey);
    owner.onsuccess = function () {
      var o = owner.result;
      if (o && o.token !== c.token) {
        refused = 'elsewhere';  // another tab took the folder over
        tx.abort();
        return;
      }
      try {
        // A database emptied under us (storage cleared) gets our token back.
        if (!o) store.put({ token: c.token }, underdigOwnerKey);
        if (known) {
          dels.forEach(function (p) { store.delete(p); });
          puts.forEach(function (p) { store.put(now[p].entry, p); });
        } else {
          // What the database holds is not known: it becomes the folder, under our token.
          var keys = store.getAllKeys();
          keys.onsuccess = function () {
            keys.result.forEach(function (k) {
              if (k !== underdigOwnerKey && !now.hasOwnProperty(k)) store.delete(k);
            });
            puts.forEach(function (p) { store.put(now[p].entry, p); });
          };
        }
      } catch (e) {
        refused = e;
        tx.abort();
      }
    };
    tx.oncomplete = function () { underdigFinished(covers, null, retried, now); };
    tx.onabort = function () { underdigFinished(covers, refused || tx.error || 'aborted', retried); };
  });
}

function underdigFinished(covers, err, retried, now) {
  var c = underdigCopy;
  c.writing = false;
  if (err && !retried && c.owner && err.name === 'InvalidStateError') {
    // The connection was closed under us: once more on a new one.
    underdigDropConnection();
    c.wanted = Math.max(c.wanted, covers);
    return underdigStartCopy(true);
  }
  if (err) {
    c.failures++;
    c.failed = Math.max(c.failed, covers);
    c.problem = underdigProblemOf(err);
    c.reason = String((err && err.name) || err) + (err && err.message ? ': ' + err.message : '');
    console.warn('storage: copy ' + covers + ' was not written: ' + c.reason);
  } else {
    c.done++;
    c.stored = Math.max(c.stored, covers);
    c.known = underdigSignatures(now);
  }
  if (c.wanted > covers) underdigStartCopy(false);
}

// The game at a frame's end: copy n holds the folder as it stands now.
Module['underdigPersist'] = function (n) {
  var c = underdigCopy;
  c.wanted = Math.max(c.wanted, n || c.wanted + 1);
  if (!c.writing) underdigStartCopy(false);  // else the copy after this one takes it
};

// This tab owns the folder now: its token goes into the database, then the
// folder is read from it and the game may start.
function underdigOwn(started) {
  var c = underdigCopy;
  c.owner = true;
  underdigOpen(function (err, db) {
    var read = function () {
      FS.syncfs(true, function (err) {
        if (err) {
          console.warn('storage: cannot read the saved data: ' + err);
          c.unread = true;
        } else {
          c.known = underdigSignatures(underdigSnapshot());
        }
        started();
      });
    };
    if (err) {
      console.warn('storage: cannot open the saved data: ' + err);
      c.unread = true;
      return started();
    }
    try {
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      tx.objectStore(IDBFS.DB_STORE_NAME).put({ token: c.token }, underdigOwnerKey);
      tx.oncomplete = read;
      tx.onabort = function () { console.warn('storage: cannot take the saved data: ' + tx.error); read(); };
    } catch (e) {
      console.warn('storage: cannot take the saved data: ' + e);
      read();
    }
  });
}

// Taken over by another tab: this one stops at once and says so.
function underdigLost() {
  var c = underdigCopy;
  if (!c.owner) return;
  c.owner = false;
  c.lost = true;
  if (Module['pauseMainLoop']) Module['pauseMainLoop']();
  if (Module['underdigSound']) Module['underdigSound'].stop();
  Module['underdigElsewhere']('taken');
}

// Holds the lock for the page's life (a promise that never settles); a
// steal by another tab rejects the request.
function underdigLock(options, onLock, onBusy) {
  navigator.locks.request('underdig-data', options, function (lock) {
    if (!lock) return onBusy();
    onLock();
    return new Promise(function () {});
  }).catch(function (e) {
    if (e && e.name === 'AbortError') underdigLost();
    else console.warn('storage: the lock failed: ' + e);
  });
}

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir(underdigStorageRoot);
  FS.mount(IDBFS, {}, underdigStorageRoot);
  addRunDependency('underdig-storage');
  var started = function () { removeRunDependency('underdig-storage'); };
  if (!navigator.locks) {
    // No Web Locks (a page not served from a secure origin): the owner
    // record alone keeps a second tab from writing over this one.
    return underdigOwn(started);
  }
  var takeOver = sessionStorage.getItem('underdig-take-over') === '1';
  sessionStorage.removeItem('underdig-take-over');
  var steal = function () {
    Module['underdigElsewhere'](null);
    underdigLock({ steal: true }, function () { underdigOwn(started); }, function () {});
  };
  if (takeOver) return steal();
  underdigLock({ ifAvailable: true }, function () { underdigOwn(started); }, function () {
    Module['underdigElsewhere']('open', steal);
  });
});
