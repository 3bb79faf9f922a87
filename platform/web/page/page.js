'use strict';
// The page around the game: the canvas in whole cells, the line below it, the run's recording,
// replays from a file or a link, and saved pictures. The game itself is dusklin.js.

const cellSize = 16;
// A link's log, and a file's under its own name in a folder of its own.
const replayPath = '/replay.log';
const replayFolder = '/replay';
const canvas = document.getElementById('screen');
const line = document.getElementById('line');
const bar = document.getElementById('bar');
const viewerBar = document.getElementById('viewerBar');

const helpLine = 'Press F1 for help.';
const replayLine = 'Replaying a run: Space plays or pauses, the arrows step, Esc takes over.';

// The page writes key logs into links as base64url, without padding; it reads standard base64
// too, padded or not, as common encoders write it.
function encodeLog(bytes) {
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function decodeLog(text) {
  if (!/^[A-Za-z0-9+/_-]*={0,2}$/.test(text)) return null;
  try {
    // atob takes padding only where it belongs.
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, c => c.charCodeAt(0));
  } catch (e) {
    return null;
  }
}

function saveBlob(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

// The line may be cut short on a narrow page; all of it shows when the pointer rests on it.
function say(text) {
  line.textContent = text;
  line.title = text;
}

// A replay starts a program afresh, so the page is loaded again with the log in its address,
// and the file's name after it, by which the game names the log: #log=LOG&name=NAME.
function replay(bytes, name) {
  const address = location.pathname + '#log=' + encodeLog(bytes) + '&name=' + encodeURIComponent(name);
  history.replaceState(null, '', address);
  location.reload();
}

// The name a link gives its log, if it is one a file can have; a link without one is the
// link's key log.
function fileName(text) {
  if (text === undefined) return null;
  let name;
  try {
    name = decodeURIComponent(text);
  } catch (e) {
    return null;
  }
  if (name === '' || name === '.' || name === '..' || /[\/\0]/.test(name) || name.length > 255) return null;
  return name;
}

function startFromAddress() {
  const args = [];
  let replay = null;
  // #log=LOG, then &name=NAME and &t=KEY (the key press the viewer opens at), each if wanted.
  const hash = location.hash.match(/^#log=(.*?)(?:&name=(.*?))?(?:&t=(\d{1,9}))?$/);
  // As with the command line's --seed, the last seed given counts.
  const seed = new URLSearchParams(location.search).getAll('seed').pop();
  let first = helpLine;
  if (hash) {
    const bytes = decodeLog(hash[1]);
    if (bytes && bytes.length >= 8) {
      const name = fileName(hash[2]);
      replay = {bytes, name, at: hash[3] === undefined ? null : Number(hash[3])};
      if (name === null) args.push('--link', '--log', replayPath);
      else args.push('--log', name);
      first = replayLine;
    } else {
      first = 'The link holds no key log that can be replayed; this is a new game. ' + helpLine;
    }
  } else if (seed !== undefined) {
    if (/^\d{1,10}$/.test(seed) && Number(seed) <= 4294967295) {
      args.push('--seed', seed);
    } else {
      first = 'The seed must be a whole number from 0 to 4294967295; this game has its own. ' + helpLine;
    }
  }
  return {args, replay, first};
}

const start = startFromAddress();
// A run to watch has the viewer's row from the first picture on.
if (start.replay) document.body.classList.add('viewing');
let over = false;

var Module = {
  arguments: start.args,
  preRun: [() => {
    const log = start.replay;
    if (!log) return;
    if (log.name === null) {
      FS.writeFile(replayPath, log.bytes);
    } else {
      // The game opens the log by the name it tells the player.
      FS.mkdir(replayFolder);
      FS.writeFile(replayFolder + '/' + log.name, log.bytes);
      FS.chdir(replayFolder);
    }
  }],
  onRuntimeInitialized: () => say(start.first),
  // The seed of the game now played, on the line and in the address, which then starts it again.
  gameSeed(seed) {
    document.getElementById('seed').textContent = 'Seed ' + seed;
    history.replaceState(null, '', location.pathname + '?seed=' + seed + location.hash);
  },
  // The run from the log is there to be watched.
  viewerOpened() {
    setTimeout(openViewer, 0);
  },
  // Each event of the run, before it opens; kind is the game's name for it.
  viewerEvent(key, turn, kind, text) {
    viewer.events.push({key, turn, kind, text});
  },
  // The game's sentence for a log it plays back although it may be none, before the line that
  // says how to replay.
  playbackWarning(text) {
    console.warn(text);
    say(text.charAt(0).toUpperCase() + text.slice(1) + '. ' + start.first);
  },
  framesPainted: 0,

  // The canvas takes the page above the line in whole cells.
  fitCanvas() {
    const w = Math.floor(window.innerWidth / cellSize) * cellSize;
    const below = bar.offsetHeight + viewerBar.offsetHeight;
    const h = Math.floor(Math.max(0, window.innerHeight - below) / cellSize) * cellSize;
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    return [w, h];
  },
  // The software picture, where the browser has no WebGL; a canvas takes one kind of context.
  showFrame(rgba, w, h) {
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
    Module.framesPainted++;
  },
  drawing: '',  // how the game draws: webgl or software
  offerFile(path, type) {
    const bytes = FS.readFile(path);
    FS.unlink(path);
    saveBlob(new Blob([bytes], {type}), path.replace(/^.*\//, ''));
  },
  runOver() {
    over = true;
    say('The run is over. Download run keeps it; Enter or New game starts a new one.');
  },
  print: text => console.log(text),
  printErr: text => console.error(text),
};

function runLog() {
  if (!Module._dusklin_write_run_log || Module._dusklin_write_run_log() === 0) return null;
  return FS.readFile('/download.log');
}

function button(id, action) {
  const b = document.getElementById(id);
  b.addEventListener('click', () => {
    b.blur();  // keys go on to the game, not to the button
    action();
  });
}

// Ctrl+N opens a browser window before the page sees it, so the game's own key has a button.
const keyN = 0x4E;
button('next', () => {
  if (over) {
    location.assign(location.pathname);
  } else if (Module._dusklin_press_key) {
    Module._dusklin_press_key(keyN, /* ctrl */ 1);
  }
});

button('download', () => {
  const log = runLog();
  if (log) saveBlob(new Blob([log], {type: 'application/octet-stream'}), 'dusklin.log');
});

button('link', () => {
  // A run being watched is linked whole, at the key press shown.
  const log = viewer.on ? start.replay.bytes : runLog();
  if (!log) return;
  let link = location.origin + location.pathname + '#log=' + encodeLog(log);
  if (viewer.on) link += '&t=' + viewer.position;
  const copied = () => say('A link that replays this run is on the clipboard.');
  if (navigator.clipboard) {
    navigator.clipboard.writeText(link).then(copied, () => window.prompt('A link that replays this run:', link));
  } else {
    window.prompt('A link that replays this run:', link);
  }
});

// The frame shown, drawn again by the software picture, which every front end's pictures share.
function softwareFrame() {
  const at = Module._dusklin_software_frame && Module._dusklin_software_frame();
  if (!at) return null;
  const copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, at, 4 * copy.width * copy.height);
  copy.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), copy.width, copy.height), 0, 0);
  return copy;
}

button('frame', () => {
  const frame = softwareFrame();
  if (frame) frame.toBlob(blob => saveBlob(blob, 'dusklin.png'), 'image/png');
});

const fileInput = document.getElementById('file');
button('replay', () => fileInput.click());

function replayFile(file) {
  file.arrayBuffer().then(buffer => {
    const bytes = new Uint8Array(buffer);
    if (bytes.length < 8) {
      say('"' + file.name + '" is shorter than a key log\'s 8-byte header.');
      return;
    }
    replay(bytes, file.name);
  });
}

fileInput.addEventListener('change', () => {
  if (fileInput.files.length) replayFile(fileInput.files[0]);
  fileInput.value = '';
});

window.addEventListener('dragover', event => {
  event.preventDefault();
  document.body.classList.add('dropping');
});
window.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
window.addEventListener('drop', event => {
  event.preventDefault();
  document.body.classList.remove('dropping');
  if (event.dataTransfer.files.length) replayFile(event.dataTransfer.files[0]);
});

// ---- the viewer: a replayed run played by itself, paused, stepped and sought ----

const seekBar = document.getElementById('seek');
const markers = document.getElementById('markers');
const where = document.getElementById('where');
const playButton = document.getElementById('play');
const speedChoice = document.getElementById('speed');

const viewer = {
  on: false,
  length: 0,     // key presses in the run
  position: 0,   // key presses played
  events: [],    // {key, turn, kind, text}, in key order
  timer: 0,      // while playing
  from: 0,       // where the play started, and when
  since: 0,
};

function showWhere() {
  where.textContent = `key ${viewer.position} of ${viewer.length}, turn ${Module._dusklin_viewer_turn(viewer.position)}`;
  seekBar.value = String(viewer.position);
  playButton.textContent = viewer.timer ? 'Pause' : 'Play';
}

// The state after that many key presses, painted; skipped presses are replayed without a picture.
function seekTo(key) {
  viewer.position = Module._dusklin_viewer_seek(Math.max(0, Math.min(viewer.length, key)));
  showWhere();
}

function pause() {
  clearTimeout(viewer.timer);
  viewer.timer = 0;
  showWhere();
}

// Playing follows the clock, so a slow frame makes the next one play more keys, not the run
// slower; only the last key of each step is painted.
function tick() {
  const speed = Number(speedChoice.value);
  const due = viewer.from + Math.floor((performance.now() - viewer.since) * speed / 1000);
  if (due > viewer.position) seekTo(due);
  if (viewer.position >= viewer.length) {
    pause();
    return;
  }
  viewer.timer = setTimeout(tick, Math.max(4, Math.min(1000 / speed, 16)));
}

function play() {
  pause();
  if (speedChoice.value === 'end' || viewer.position >= viewer.length) {
    seekTo(viewer.length);
    return;
  }
  viewer.from = viewer.position;
  viewer.since = performance.now();
  viewer.timer = setTimeout(tick, 0);
  showWhere();
}

function step(keys) {
  pause();
  seekTo(viewer.position + keys);
}

// The event's key press, which the state after it shows.
function toEvent(direction) {
  pause();
  const shown = viewer.events.map(e => e.key + 1);
  const target = direction > 0 ? shown.find(k => k > viewer.position)
                               : shown.filter(k => k < viewer.position).pop();
  if (target !== undefined) seekTo(target);
}

function takeOver() {
  if (!viewer.on) return;
  pause();
  Module._dusklin_viewer_take_over();
  viewer.on = false;
  // The viewer's row goes, and the game has the room.
  document.body.classList.remove('viewing');
  window.dispatchEvent(new Event('resize'));
  say(`The replay is over at key ${viewer.position} of ${viewer.length}; the game goes on live. ` + helpLine);
}

function addMarkers() {
  markers.textContent = '';
  for (const e of viewer.events) {
    const mark = document.createElement('span');
    mark.className = 'mark ' + e.kind;
    mark.style.left = (viewer.length ? 100 * (e.key + 1) / viewer.length : 0) + '%';
    mark.title = `key ${e.key + 1}, turn ${e.turn}: ${e.text}`;
    mark.addEventListener('click', () => {
      pause();
      seekTo(e.key + 1);
    });
    markers.appendChild(mark);
  }
}

function openViewer() {
  viewer.on = true;
  viewer.length = Module._dusklin_viewer_length();
  viewer.position = Module._dusklin_viewer_position();
  seekBar.max = String(viewer.length);
  addMarkers();
  // A link that names a key press opens there, paused; any other run plays from its start.
  const at = start.replay && start.replay.at;
  if (at !== null) {
    seekTo(at);
  } else {
    seekTo(0);
    play();
  }
}

button('play', () => (viewer.timer ? pause() : play()));
button('back', () => step(-1));
button('forward', () => step(1));
button('previousEvent', () => toEvent(-1));
button('nextEvent', () => toEvent(1));
button('takeOver', takeOver);
speedChoice.addEventListener('change', () => {
  speedChoice.blur();
  if (viewer.timer || speedChoice.value === 'end') play();
});
seekBar.addEventListener('input', () => {
  const key = Number(seekBar.value);
  pause();
  seekTo(key);
});
seekBar.addEventListener('change', () => seekBar.blur());

const viewerKeys = {
  ' ': () => (viewer.timer ? pause() : play()),
  ',': () => step(-1),
  '.': () => step(1),
  ArrowLeft: () => step(-1),
  ArrowRight: () => step(1),
  PageUp: () => toEvent(-1),
  PageDown: () => toEvent(1),
  Home: () => step(-viewer.length),
  End: () => step(viewer.length),
  Escape: takeOver,
};

window.addEventListener('keydown', event => {
  if (!viewer.on || event.ctrlKey || event.altKey || event.metaKey) return;
  const action = viewerKeys[event.key];
  if (!action) return;
  event.preventDefault();
  action();
});

// Once the run is over, Enter (or New game) starts a new one from a fresh seed.
window.addEventListener('keydown', event => {
  if (over && event.key === 'Enter') location.assign(location.pathname);
});

// A link to another run changes only the address's fragment, which loads nothing by itself.
window.addEventListener('hashchange', () => location.reload());
