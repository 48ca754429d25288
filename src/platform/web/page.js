// The page's side of the program (page_bridge.cpp calls it): the rows of
// #screen, the cursor, the keys and pastes waiting for the program, the
// break key, the time slices and the run's state. Text reaches the
// document only as text (textContent, text nodes), never as markup.
var xtaldivPage = (function () {
  'use strict';
  const scrollbackLimit = 10000;  // rows kept above the grid, as a terminal's scrollback
  const sliceMs = 12;             // the longest the program holds the page
  const legiblePx = 12;           // the smallest font an 80-column screen may use

  const screen = document.getElementById('screen');
  const endText = document.getElementById('end-text');
  const againButton = document.getElementById('again');
  const breakButton = document.getElementById('break');

  let grid = [];          // the grid's row elements, top to bottom
  let breakFlag = 0;      // the address of the program's break flag
  let inputs = [];        // {key, modifiers} or {bytes, at}, oldest first
  let wakeProgram = null; // resolves the program's wait for input
  let runAgain = null;    // resolves the wait at the end of a run
  let sliceStart = 0;
  const lookClasses = [];
  let stylesMade = false;

  const cursor = document.createElement('span');
  cursor.className = 'cursor';
  cursor.setAttribute('aria-hidden', 'true');

  const channel = new MessageChannel();
  let resumeProgram = null;
  channel.port1.onmessage = function () {
    const resume = resumeProgram;
    resumeProgram = null;
    if (resume) resume();
  };

  function setState(state) { screen.dataset.state = state; }

  function hex(value) { return value.toString(16).padStart(2, '0'); }

  // The 16 colours as CSS classes (f0..f15 foreground, b0..b7 background),
  // from the program's palette; CSSOM rules, so the policy needs no
  // inline style for them.
  function makeStyles(palette) {
    const colours = [];
    for (let i = 0; i < 16; ++i) {
      const at = palette + i * 3;
      colours.push('#' + hex(HEAPU8[at]) + hex(HEAPU8[at + 1]) + hex(HEAPU8[at + 2]));
    }
    const sheet = document.styleSheets[0];
    for (let i = 0; i < 16; ++i) sheet.insertRule('.f' + i + ' { color: ' + colours[i] + ' }', sheet.cssRules.length);
    for (let i = 0; i < 8; ++i) {
      sheet.insertRule('.b' + i + ' { background-color: ' + colours[i] + ' }', sheet.cssRules.length);
    }
    sheet.insertRule('#screen { color: ' + colours[7] + '; background-color: ' + colours[0] + ' }',
                     sheet.cssRules.length);
    sheet.insertRule('.cursor { background-color: ' + colours[7] + ' }', sheet.cssRules.length);
    for (let look = 0; look < 256; ++look) {
      lookClasses.push('f' + (look & 15) + ' b' + ((look >> 4) & 7) + (look & 128 ? ' blink' : ''));
    }
    stylesMade = true;
  }

  function newRow() {
    const row = document.createElement('div');
    row.className = 'row';
    return row;
  }

  // The widest screen the window has room for, and a font that fills it.
  function chooseColumns() {
    const probe = document.createElement('span');
    probe.className = 'probe';
    probe.textContent = '0'.repeat(80);
    screen.appendChild(probe);
    probe.style.fontSize = '100px';
    const cellAt1px = probe.getBoundingClientRect().width / 80 / 100;
    probe.remove();
    const room = screen.parentElement.clientWidth - 24;
    const columns = room >= 80 * cellAt1px * legiblePx ? 80 : 40;
    const size = Math.max(8, Math.min(20, Math.floor(room / (columns * cellAt1px))));
    screen.style.fontSize = size + 'px';
    screen.style.width = columns + 'ch';
    return columns;
  }

  function placeCursor(column, row, visible) {
    if (!visible || row < 1 || row > grid.length) {
      cursor.remove();
      return;
    }
    cursor.style.left = (column - 1) + 'ch';
    if (cursor.parentNode !== grid[row - 1]) grid[row - 1].appendChild(cursor);
  }

  function setRow(row, u16, at) {
    const element = grid[row - 1];
    const hadCursor = cursor.parentNode === element;
    element.textContent = '';
    let runs = u16[at++];
    while (runs-- > 0) {
      const look = u16[at++];
      const length = u16[at++];
      const text = String.fromCharCode.apply(null, u16.subarray(at, at + length));
      at += length;
      if (look === 7) {
        element.appendChild(document.createTextNode(text));
      } else {
        const span = document.createElement('span');
        span.className = lookClasses[look];
        span.textContent = text;
        element.appendChild(span);
      }
    }
    if (hadCursor) element.appendChild(cursor);
    return at;
  }

  // Rows a scroll adds are put together outside the document and go in at
  // the end of the batch, all at once.
  let newRows = document.createDocumentFragment();
  let followPending = false;

  function scrollGrid() {
    grid.shift();
    const row = newRow();
    newRows.appendChild(row);
    grid.push(row);
  }

  function addNewRows() {
    if (newRows.childElementCount === 0) return;
    screen.appendChild(newRows);
    newRows = document.createDocumentFragment();
    let extra = screen.childElementCount - grid.length - scrollbackLimit;
    while (extra-- > 0) screen.firstElementChild.remove();
  }

  // The newest rows in sight, once a frame, when the page lays itself out
  // anyway (setting it at every batch would lay the page out each time).
  function followOutput() {
    if (followPending) return;
    followPending = true;
    requestAnimationFrame(function () {
      followPending = false;
      screen.scrollTop = screen.scrollHeight;
    });
  }

  function wake() {
    const resolve = wakeProgram;
    wakeProgram = null;
    if (resolve) resolve();
  }

  function breakKey() {
    if (screen.dataset.state === 'ended' || !breakFlag) return;
    HEAPU8[breakFlag] = 1;
    wake();
  }

  function hasSelection() {
    const selection = window.getSelection();
    return selection && !selection.isCollapsed && selection.toString() !== '';
  }

  // The keys the browser keeps: focus (Tab), paste, find, copy of a
  // selection, its own shortcuts (Meta, Ctrl+Shift), lone modifiers.
  function browserKeeps(e) {
    const key = e.key;
    if (e.metaKey || (e.ctrlKey && e.shiftKey) || e.isComposing) return true;
    if (key === 'Tab' || key === 'Shift' || key === 'Control' || key === 'Alt' || key === 'Meta' ||
        key === 'AltGraph' || key === 'CapsLock' || key === 'NumLock' || key === 'ScrollLock' ||
        key === 'Dead' || key === 'Process' || key === 'Unidentified') return true;
    if (e.ctrlKey && !e.altKey) {
      const lower = key.toLowerCase();
      if (lower === 'v' || lower === 'f') return true;
      if (lower === 'c' && hasSelection()) return true;
    }
    return false;
  }

  function onKeyDown(e) {
    const onButton = e.target instanceof HTMLButtonElement;
    if (screen.dataset.state === 'ended') {
      if (e.key === 'Enter' && !onButton) {
        e.preventDefault();
        startAgain();
      }
      return;
    }
    if ((e.key === 'Pause' || e.key === 'Cancel') && e.ctrlKey) {
      e.preventDefault();
      breakKey();
      return;
    }
    if (onButton && (e.key === 'Enter' || e.key === ' ')) return;
    if (browserKeeps(e)) return;
    e.preventDefault();
    inputs.push({key: e.key, modifiers: (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0)});
    wake();
  }

  function onPaste(e) {
    if (screen.dataset.state === 'ended') return;
    e.preventDefault();
    const text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    inputs.push({bytes: new TextEncoder().encode(text), at: 0});
    wake();
  }

  function startAgain() {
    const resolve = runAgain;
    runAgain = null;
    if (resolve) resolve();
  }

  document.addEventListener('keydown', onKeyDown);
  document.addEventListener('paste', onPaste);
  breakButton.addEventListener('click', function () {
    breakKey();
    screen.focus();
  });
  againButton.addEventListener('click', startAgain);

  return {
    columns: chooseColumns,

    beginRun: function (flag, columns, rows, palette) {
      if (!stylesMade) makeStyles(palette);
      breakFlag = flag;
      inputs = [];
      screen.textContent = '';
      grid = [];
      for (let i = 0; i < rows; ++i) {
        const row = newRow();
        screen.appendChild(row);
        grid.push(row);
      }
      endText.textContent = '';
      againButton.hidden = true;
      breakButton.disabled = false;
      sliceStart = performance.now();
      setState('running');
      screen.focus({preventScroll: true});  // also after Run again, whose button goes
    },

    apply: function (ops, count) {
      const u16 = HEAPU16;
      let at = ops >> 1;
      const end = at + count;
      while (at < end) {
        const op = u16[at++];
        if (op === 1) {
          const row = u16[at++];
          at = setRow(row, u16, at);
        } else if (op === 2) {
          scrollGrid();
        } else {
          placeCursor(u16[at], u16[at + 1], u16[at + 2] !== 0);
          at += 3;
        }
      }
      addNewRows();
      followOutput();
    },

    sliceOver: function () { return performance.now() - sliceStart >= sliceMs; },

    yieldToPage: function () {
      return new Promise(function (resolve) {
        resumeProgram = function () {
          sliceStart = performance.now();
          resolve();
        };
        channel.port2.postMessage(0);
      });
    },

    takeInput: function (out, size) {
      const input = inputs[0];
      if (!input) return 0;
      if (input.bytes === undefined) {
        inputs.shift();
        HEAPU8[out] = 1;
        HEAPU8[out + 1] = input.modifiers;
        return 2 + stringToUTF8(input.key, out + 2, size - 2);
      }
      const count = Math.min(size - 2, input.bytes.length - input.at);
      HEAPU8.set(input.bytes.subarray(input.at, input.at + count), out + 2);
      input.at += count;
      const last = input.at >= input.bytes.length;
      if (last) inputs.shift();
      HEAPU8[out] = last ? 3 : 2;
      HEAPU8[out + 1] = 0;
      return 2 + count;
    },

    waitInput: function () {
      return new Promise(function (resolve) {
        if (inputs.length > 0 || HEAPU8[breakFlag]) {
          resolve();
          return;
        }
        setState('waiting');
        wakeProgram = function () {
          setState('running');
          sliceStart = performance.now();
          resolve();
        };
      });
    },

    discardInput: function () { inputs = []; },

    endRun: function (failure) {
      setState('ended');
      cursor.remove();  // nothing more is typed
      breakFlag = 0;
      breakButton.disabled = true;
      endText.textContent = 'The program has ended' + (failure ? ' (' + failure + ')' : '') +
                            '. Press Enter or the button to run it again.';
      againButton.hidden = false;
      return new Promise(function (resolve) { runAgain = resolve; });
    },
  };
})();

// The wasm is inside the page: compiled from its bytes, never fetched (a
// fetch, even of the page's own data, is a connection the policy forbids).
Module['instantiateWasm'] = function (imports, receive) {
  WebAssembly.instantiate(getBinary(wasmBinaryFile), imports).then(function (result) {
    receive(result.instance, result.module);
  });
  return {};
};
