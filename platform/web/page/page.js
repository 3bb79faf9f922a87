'use strict';
// The page around the game: the canvas in whole cells, the line below it, the run's recording,
// replays from a file or a link, saved pictures, the run kept in the browser's storage, and a
// pad for touch screens. The game itself is dusklin.js.

const cellSize = 16;
// The largest key log played back, header and all, as the headless program's bound; and the
// longest address browsers take, about 2 MB.
const maxLogBytes = 8 + 1000000;
const maxLinkLength = 2000000;
// A link's log, and a file's under its own name in a folder of its own.
const replayPath = '/replay.log';
const replayFolder = '/replay';
const canvas = document.getElementById('screen');
const line = document.getElementById('line');
const bar = document.getElementById('bar');
const viewerBar = document.getElementById('viewerBar');

const helpLine = 'Press F1 for help.';
const serveLine = 'This page runs only when served: make play-web serves it on 127.0.0.1 and says where.';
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

function sentence(text) {
  return text.charAt(0).toUpperCase() + text.slice(1) + '.';
}

// A replay starts a program afresh, so the page is loaded again with the file kept for this tab
// in the browser's memory, never in the address, under the name by which the game names it.
const replayKey = 'dusklin.replay';
function replay(bytes, name) {
  try {
    sessionStorage.setItem(replayKey, JSON.stringify({log: encodeLog(bytes), name}));
  } catch (e) {
    say('The browser has no room to keep "' + name + '" for the replay.');
    return;
  }
  history.replaceState(null, '', location.pathname);
  location.reload();
}

function takeStored(storage, key) {
  try {
    const value = JSON.parse(storage.getItem(key));
    return value && typeof value === 'object' ? value : null;
  } catch (e) {
    return null;
  }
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
  const file = takeStored(sessionStorage, replayKey);
  const continued = sessionStorage.getItem(continueKey) !== null && storedRun();
  sessionStorage.removeItem(continueKey);
  // #log=LOG, then &name=NAME and &t=KEY (the key press the viewer opens at), each if wanted.
  const hash = location.hash.match(/^#log=(.*?)(?:&name=(.*?))?(?:&t=(\d{1,9}))?$/);
  // As with the command line's --seed, the last seed given counts.
  const seed = new URLSearchParams(location.search).getAll('seed').pop();
  let first = helpLine;
  if (!hash && file && typeof file.log === 'string' && fileName(encodeURIComponent(file.name)) !== null) {
    // A file's bytes as they were, however short: the game says what is wrong with them.
    replay = {bytes: decodeLog(file.log) || new Uint8Array(0), name: file.name, at: null};
    args.push('--log', file.name);
    first = replayLine;
  } else if (!hash && continued) {
    replay = {bytes: continued, name: null, at: null, continuing: true};
    args.push('--continue', continuePath);
    first = `The run goes on where it was left, after its ${keyCount(continued)} key presses. ` + helpLine;
  } else if (hash) {
    sessionStorage.removeItem(replayKey);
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

// ---- the run kept in the browser's storage, and the last few finished ----

// The run being played, in base64 pieces of runPiece bytes, so that each key rewrites only the
// last piece: a few bytes a key.
const runKey = 'dusklin.run';
const runsKey = 'dusklin.runs';
const continueKey = 'dusklin.continue';
const continuePath = '/continue.log';
const runPiece = 3072;
const runsKept = 5;

function keyCount(bytes) {
  let keys = 0;
  for (let i = 8; i < bytes.length; i++) if (bytes[i] !== 17) keys++;
  return keys;
}

// The kept run's bytes, or null.
function storedRun() {
  const head = takeStored(localStorage, runKey);
  if (!head || !Number.isInteger(head.pieces) || head.pieces <= 0) return null;
  let text = '';
  for (let i = 0; i < head.pieces; i++) {
    const piece = localStorage.getItem(runKey + '.' + i);
    if (piece === null) return null;
    text += piece;
  }
  const bytes = decodeLog(text);
  return bytes && bytes.length > 8 && bytes.length === head.bytes ? bytes : null;
}

function forgetRun() {
  const head = takeStored(localStorage, runKey);
  localStorage.removeItem(runKey);
  for (let i = 0; head && i < head.pieces; i++) localStorage.removeItem(runKey + '.' + i);
}

const keeper = {
  on: false,     // once the page plays a run of its own, not one offered or watched
  saved: null,   // the bytes last kept
  timer: 0,
};

// The pieces that changed since the last time, then the head that names them all.
function keepRun() {
  keeper.timer = 0;
  if (!keeper.on || viewer.on) return;
  const log = runLog();
  if (!log || log.length <= 8) return;
  // A run kept from before that this one does not go on with is kept among the finished.
  if (!keeper.saved) {
    const earlier = storedRun();
    forgetRun();
    if (earlier) addFinished(earlier);
  }
  const saved = keeper.saved;
  let from = 0;
  if (saved && saved.length <= log.length && saved.every((b, i) => log[i] === b))
    from = Math.floor(saved.length / runPiece);
  try {
    for (let i = from; i * runPiece < log.length; i++)
      localStorage.setItem(runKey + '.' + i, encodeLog(log.subarray(i * runPiece, (i + 1) * runPiece)));
    localStorage.setItem(runKey, JSON.stringify({pieces: Math.ceil(log.length / runPiece), bytes: log.length}));
    keeper.saved = log;
  } catch (e) {
    // A full storage keeps the last run that fitted.
  }
}

function keepSoon() {
  if (keeper.on && !keeper.timer) keeper.timer = setTimeout(keepRun, 0);
}

function finishedRuns() {
  try {
    const runs = JSON.parse(localStorage.getItem(runsKey));
    return Array.isArray(runs) ? runs.filter(r => r && typeof r.log === 'string') : [];
  } catch (e) {
    return [];
  }
}

// A run joins the list, newest first; the oldest go when there are too many or no room.
function addFinished(bytes) {
  const runs = [{when: new Date().toISOString(), seed: new DataView(bytes.buffer, bytes.byteOffset).getUint32(4, true),
                 keys: keyCount(bytes), log: encodeLog(bytes)}, ...finishedRuns()].slice(0, runsKept);
  while (runs.length) {
    try {
      localStorage.setItem(runsKey, JSON.stringify(runs));
      break;
    } catch (e) {
      runs.pop();
    }
  }
  showRuns();
}

const start = startFromAddress();
if (start.replay && start.replay.continuing) keeper.saved = start.replay.bytes;
// A run to watch has the viewer's row from the first picture on; a log the game cannot play,
// too short or too long, gives a new game instead.
const watching = log => log && !log.continuing && log.bytes.length >= 8 && log.bytes.length <= maxLogBytes;
if (watching(start.replay)) document.body.classList.add('viewing');
let over = false;
// A run kept from before is offered until the player answers, or plays on in the new game.
const offered = start.replay ? null : storedRun();

// Opened as a file, the page cannot fetch the game, so it says how to serve it and loads nothing.
const served = location.protocol !== 'file:';
if (!served) say(serveLine);

var Module = {
  arguments: start.args,
  instantiateWasm: served ? undefined : () => ({}),
  preRun: [() => {
    const log = start.replay;
    if (!log) return;
    if (log.continuing) {
      FS.writeFile(continuePath, log.bytes);
    } else if (log.name === null) {
      FS.writeFile(replayPath, log.bytes);
    } else {
      // The game opens the log by the name it tells the player.
      FS.mkdir(replayFolder);
      FS.writeFile(replayFolder + '/' + log.name, log.bytes);
      FS.chdir(replayFolder);
    }
  }],
  onRuntimeInitialized: () => {
    layout.width = Module._dusklin_layout_width();
    layout.height = Module._dusklin_layout_height();
    say(start.first);
    if (offered) offer(offered);
    else keeper.on = !(start.replay && !start.replay.continuing);
  },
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
  // says how to replay; or for one it cannot play, when a new game starts instead.
  playbackWarning(text, replaying) {
    console.warn(text);
    if (!replaying) {
      start.first = helpLine;
      start.replay = null;
      document.body.classList.remove('viewing');
      sessionStorage.removeItem(replayKey);
    }
    say(sentence(text) + ' ' + start.first);
  },
  framesPainted: 0,

  // The canvas takes the page above the line and the pad in whole cells. A page too small for
  // the game's layout gets more cells, shown smaller by a whole or half factor, as few as will do.
  fitCanvas() {
    const small = window.innerWidth < layout.width;
    document.body.classList.toggle('small', small);
    if (!small) document.body.classList.remove('menuOpen');
    viewerBar.style.bottom = bar.offsetHeight + 'px';
    pad.style.bottom = bar.offsetHeight + viewerBar.offsetHeight + 'px';
    const roomW = window.innerWidth;
    const roomH = Math.max(0, window.innerHeight - bar.offsetHeight - viewerBar.offsetHeight - pad.offsetHeight);
    const cells = (room, scale) => Math.floor(room * scale / cellSize) * cellSize;
    let scale = 1;
    while (scale < 8 && (cells(roomW, scale) < layout.width || cells(roomH, scale) < layout.height)) scale += 0.5;
    const w = cells(roomW, scale), h = cells(roomH, scale);
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    canvas.style.width = scale === 1 ? '' : w / scale + 'px';
    canvas.style.height = scale === 1 ? '' : h / scale + 'px';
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
    if (keeper.on) {
      keeper.on = false;
      const log = runLog();
      forgetRun();
      if (log && log.length > 8) addFinished(log);
    }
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
  if (offerShown()) answerOffer(false);
  keepSoon();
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
  if (link.length > maxLinkLength) {
    say(`A link to this run would be ${link.length} characters long, more than browsers take ` +
        `(about ${maxLinkLength}); Download run saves it as a file to replay instead.`);
    return;
  }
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

// What the game says of a file of that size and name, before the page reads it: empty unless it
// is more than the game plays back.
function sizeProblem(name, size) {
  const length = lengthBytesUTF8(name) + 1, at = _malloc(length);
  stringToUTF8(name, at, length);
  const text = UTF8ToString(Module._dusklin_size_problem(at, size));
  _free(at);
  return text;
}

function replayFile(file) {
  if (!Module._dusklin_size_problem) return;
  const tooLarge = sizeProblem(file.name, file.size);
  if (tooLarge) {
    say(sentence(tooLarge) + ' ' + (over ? '' : helpLine));
    return;
  }
  file.arrayBuffer().then(buffer => replay(new Uint8Array(buffer), file.name));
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
  // The run played on is the page's own now, and kept as it is played.
  sessionStorage.removeItem(replayKey);
  keeper.on = true;
  keepSoon();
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

// Each key the game takes is kept once it is handled; a closed tab keeps what was played.
window.addEventListener('keydown', () => {
  if (offerShown()) answerOffer(false);
  keepSoon();
});
window.addEventListener('pagehide', keepRun);

// ---- a run kept from before: Continue or New game ----

const offerBox = document.getElementById('offer');
function offerShown() { return !offerBox.hidden; }

function offer(bytes) {
  document.getElementById('offerText').textContent =
    `An unfinished run of ${keyCount(bytes)} key presses (seed ${new DataView(bytes.buffer).getUint32(4, true)}) is kept.`;
  offerBox.hidden = false;
}

// Continue loads the page again to go on with the kept run; a new game keeps it among the
// finished runs, and the page keeps its own from then on.
function answerOffer(goOn) {
  offerBox.hidden = true;
  if (goOn) {
    sessionStorage.setItem(continueKey, '1');
    history.replaceState(null, '', location.pathname);
    location.reload();
    return;
  }
  keeper.on = true;
  const earlier = storedRun();
  forgetRun();
  if (earlier) addFinished(earlier);
}
button('continue', () => answerOffer(true));
button('fresh', () => answerOffer(false));

// ---- the finished runs, to download or replay ----

const runsBox = document.getElementById('runs');
function showRuns() {
  const list = document.getElementById('runList');
  list.textContent = '';
  const runs = finishedRuns();
  if (!runs.length) list.textContent = 'No finished run is kept yet.';
  runs.forEach((run, i) => {
    const item = document.createElement('li');
    const when = new Date(run.when);
    item.textContent = `${isNaN(when) ? '' : when.toLocaleString()} seed ${run.seed}, ${run.keys} keys `;
    const bytes = () => decodeLog(run.log) || new Uint8Array(0);
    const name = `dusklin-run-${i + 1}.log`;
    for (const [label, action] of [['Download', () => saveBlob(new Blob([bytes()], {type: 'application/octet-stream'}), name)],
                                   ['Replay', () => replay(bytes(), name)]]) {
      const b = document.createElement('button');
      b.textContent = label;
      b.tabIndex = -1;
      b.addEventListener('click', () => {
        b.blur();
        action();
      });
      item.appendChild(b);
    }
    list.appendChild(item);
  });
}
button('runsButton', () => {
  runsBox.hidden = !runsBox.hidden;
  document.body.classList.remove('menuOpen');
  if (!runsBox.hidden) showRuns();
});
button('closeRuns', () => { runsBox.hidden = true; });

// ---- small screens: the buttons behind one, and a pad for touch ----

// The least canvas for the game's layout, from the game's own widths once it is there.
const layout = {width: 0, height: 0};
const pad = document.getElementById('pad');
button('menu', () => document.body.classList.toggle('menuOpen'));
for (const b of document.querySelectorAll('#tools button')) b.addEventListener('click', () => {
  if (b.id !== 'menu') document.body.classList.remove('menuOpen');
});

// The rows below the canvas grow when their text wraps on a narrow page; the canvas then fits
// again, as after a change of the page's size.
const rowHeights = () => [bar.offsetHeight, viewerBar.offsetHeight, pad.offsetHeight].join();
let rowsWere = '';
const rowsObserver = new ResizeObserver(() => {
  if (rowHeights() === rowsWere) return;
  rowsWere = rowHeights();
  if (Module.framesPainted) window.dispatchEvent(new Event('resize'));
});
for (const row of [bar, viewerBar, pad]) rowsObserver.observe(row);

const touch = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
document.body.classList.toggle('touch', touch);
// The pad's keys are the keyboard's: the keypad's digits with NumLock on, Space and F1; Ctrl
// holds for the next key, as a chord.
const padKeys = {7: 0x67, 8: 0x68, 9: 0x69, 4: 0x64, 5: 0x65, 6: 0x66, 1: 0x61, 2: 0x62, 3: 0x63, space: 0x20, f1: 0x70};
const ctrlButton = document.getElementById('padCtrl');
for (const b of pad.querySelectorAll('button[data-key]')) {
  b.addEventListener('click', event => {
    event.preventDefault();
    b.blur();
    const vk = padKeys[b.dataset.key];
    const ctrl = ctrlButton.classList.contains('on');
    ctrlButton.classList.remove('on');
    if (viewer.on) {
      if (b.dataset.key === 'space') viewerKeys[' ']();
      return;
    }
    if (offerShown()) answerOffer(false);
    if (Module._dusklin_press_key) Module._dusklin_press_key(vk, ctrl ? 1 : 0);
    keepSoon();
  });
}
ctrlButton.addEventListener('click', () => {
  ctrlButton.blur();
  ctrlButton.classList.toggle('on');
});
