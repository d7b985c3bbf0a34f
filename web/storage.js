// The data directory in the browser: SDL's per-user folder (/libsdl) lives
// in memory and is copied to IndexedDB. The copy is read before the game
// starts; the game asks for a new one after every settings commit and save
// (at that frame's end). Each copy is a snapshot of the whole folder taken at
// once and written in one IndexedDB transaction, so a reload finds the last
// finished copy whole: the save journal then finishes or drops what it holds.
var underdigStorageRoot = '/libsdl';

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir(underdigStorageRoot);
  FS.mount(IDBFS, {}, underdigStorageRoot);
  addRunDependency('underdig-storage');
  FS.syncfs(true, function (err) {
    if (err) console.error('storage: cannot read the saved data: ' + err);
    removeRunDependency('underdig-storage');
  });
});

var underdigCopy = { writing: false, again: false, done: 0, failed: 0 };
Module['underdigCopy'] = underdigCopy;

function underdigSnapshot() {
  var entries = {};
  (function walk(dir) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = PATH.join2(dir, name);
      var st = FS.stat(path);
      if (FS.isDir(st.mode)) {
        entries[path] = { 'timestamp': st.mtime, 'mode': st.mode };
        walk(path);
      } else if (FS.isFile(st.mode)) {
        entries[path] = { 'timestamp': st.mtime, 'mode': st.mode, 'contents': FS.readFile(path) };
      }
    });
  })(underdigStorageRoot);
  return entries;
}

Module['underdigPersist'] = function () {
  if (underdigCopy.writing) {
    underdigCopy.again = true;  // taken when the copy in progress is done
    return;
  }
  var entries = underdigSnapshot();
  underdigCopy.writing = true;
  function finished(err) {
    underdigCopy.writing = false;
    if (err) {
      underdigCopy.failed++;
      console.error('storage: the copy was not written: ' + err);
    } else {
      underdigCopy.done++;
    }
    if (underdigCopy.again) {
      underdigCopy.again = false;
      Module['underdigPersist']();
    }
  }
  IDBFS.getDB(underdigStorageRoot, function (err, db) {
    if (err) return finished(err);
    var tx;
    try {
      tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    } catch (e) {
      return finished(e);
    }
    var store = tx.objectStore(IDBFS.DB_STORE_NAME);
    var keys = store.getAllKeys();
    keys.onsuccess = function () {
      keys.result.forEach(function (key) {
        if (!Object.prototype.hasOwnProperty.call(entries, key)) store.delete(key);
      });
      Object.keys(entries).forEach(function (key) { store.put(entries[key], key); });
    };
    tx.oncomplete = function () { finished(null); };
    tx.onabort = function () { finished(tx.error || 'aborted'); };
  });
};
