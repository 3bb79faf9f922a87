'use strict';
// The page around the game: the canvas in whole cells, the line below it, the run's recording,
// replays from a file or a link, and saved pictures. The game itself is dusklin.js.

const cellSize = 16;
// A link's log, and a file's under its own name in a folder of its own.
const replayPath = '/replay.log';
const replayFolder = '/replay';
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d');
const line = document.getElementById('line');
const bar = document.getElementById('bar');

const helpLine = 'Press F1 for help.';
const replayLine = 'Replaying a run: each key you press plays the next recorded key; Esc takes over. F1: help.';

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
  const hash = location.hash.match(/^#log=(.*?)(?:&name=(.*))?$/);
  // As with the command line's --seed, the last seed given counts.
  const seed = new URLSearchParams(location.search).getAll('seed').pop();
  let first = helpLine;
  if (hash) {
    const bytes = decodeLog(hash[1]);
    if (bytes && bytes.length >= 8) {
      const name = fileName(hash[2]);
      replay = {bytes, name};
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
    const h = Math.floor(Math.max(0, window.innerHeight - bar.offsetHeight) / cellSize) * cellSize;
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    return [w, h];
  },
  showFrame(rgba, w, h) {
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
    Module.framesPainted++;
  },
  offerFile(path, type) {
    const bytes = FS.readFile(path);
    FS.unlink(path);
    saveBlob(new Blob([bytes], {type}), path.replace(/^.*\//, ''));
  },
  replayEnded() {
    if (!over) say('The replay is over; the game goes on live. ' + helpLine);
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
  const log = runLog();
  if (!log) return;
  const link = location.origin + location.pathname + '#log=' + encodeLog(log);
  const copied = () => say('A link that replays this run is on the clipboard.');
  if (navigator.clipboard) {
    navigator.clipboard.writeText(link).then(copied, () => window.prompt('A link that replays this run:', link));
  } else {
    window.prompt('A link that replays this run:', link);
  }
});

button('frame', () => canvas.toBlob(blob => saveBlob(blob, 'dusklin.png'), 'image/png'));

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

// Once the run is over, Enter (or New game) starts a new one from a fresh seed.
window.addEventListener('keydown', event => {
  if (over && event.key === 'Enter') location.assign(location.pathname);
});

// A link to another run changes only the address's fragment, which loads nothing by itself.
window.addEventListener('hashchange', () => location.reload());
