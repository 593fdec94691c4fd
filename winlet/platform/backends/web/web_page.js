// The page's side of Winlet's web backend (web_backend.cpp calls Module.winletPage; the page's
// events go to the exported winlet_web_* functions of web_input.cpp). Linked into the program's
// .js with --pre-js.
//
// The desktop is one element of the page that fills the view. A top-level window is a frame
// element with a title bar (the icon, the title as text, a close box, a button labelled "Close")
// above its client area, a canvas; a window with a sizing border has a grip in its bottom right
// corner. Popups are a canvas alone, which never takes the keys. Edit boxes are
// input and textarea elements over their window's canvas. The frame's sizes are the backend's
// (frame_border, frame_caption in web_backend.h).
Module.winletPage = (function() {
  "use strict";
  const BORDER = 1, CAPTION = 24;
  const style = `
.winlet-desktop { position: fixed; inset: 0; overflow: hidden; background: #3a6ea5; font: 10pt "DejaVu Sans", sans-serif; }
.winlet-window { position: absolute; border: ${BORDER}px solid #404040; border-top: none; background: #f0f0f0;
  box-shadow: 2px 3px 8px rgba(0, 0, 0, 0.35); }
.winlet-title { position: absolute; left: -${BORDER}px; right: -${BORDER}px; top: -${CAPTION}px; height: ${CAPTION}px;
  box-sizing: border-box; display: flex; align-items: center; gap: 4px; padding: 0 2px 0 4px; background: #7a7a7a;
  color: #fff; cursor: default; user-select: none; border: ${BORDER}px solid #404040; border-bottom: none; }
.winlet-window.winlet-active > .winlet-title { background: #0a246a; }
.winlet-title-text { flex: 1; overflow: hidden; white-space: nowrap; text-overflow: ellipsis; }
.winlet-icon { width: 16px; height: 16px; flex: none; }
.winlet-close { flex: none; width: 20px; height: 18px; padding: 0; border: 1px solid #fff; background: #c0c0c0;
  color: #000; font: 10pt "DejaVu Sans", sans-serif; line-height: 14px; }
.winlet-client { position: absolute; left: 0; top: 0; overflow: hidden; }
.winlet-client > canvas, .winlet-popup { position: absolute; left: 0; top: 0; display: block; }
.winlet-popup { box-shadow: 1px 1px 3px rgba(0, 0, 0, 0.4); }
.winlet-grip { position: absolute; right: -${BORDER}px; bottom: -${BORDER}px; width: 12px; height: 12px; cursor: nwse-resize;
  background: linear-gradient(135deg, transparent 50%, #808080 50%, #808080 60%, transparent 60%, transparent 75%, #808080 75%); }
.winlet-edit { position: absolute; box-sizing: border-box; margin: 0; padding: 1px 2px; border: 1px solid #7a7a7a;
  font: 10pt "DejaVu Sans", sans-serif; background: #fff; color: #000; resize: none; outline: none; }
.winlet-edit[readonly] { border: none; }
.winlet-veil { position: absolute; inset: 0; background: rgba(0, 0, 0, 0.08); }
.winlet-question { position: absolute; min-width: 240px; max-width: 420px; background: #f0f0f0; border: 1px solid #404040;
  box-shadow: 2px 3px 10px rgba(0, 0, 0, 0.45); }
.winlet-question-caption { background: #0a246a; color: #fff; padding: 3px 6px; }
.winlet-question-text { padding: 14px 16px; white-space: pre-wrap; }
.winlet-question-buttons { display: flex; justify-content: center; gap: 10px; padding: 0 0 12px; }
.winlet-question-buttons > button { min-width: 72px; font: 10pt "DejaVu Sans", sans-serif; }
.winlet-busy, .winlet-busy * { cursor: wait !important; }
.winlet-ended { position: absolute; inset: 0; display: flex; align-items: center; justify-content: center;
  color: #fff; font-size: 14pt; text-align: center; white-space: pre-line; }
`;
  let desktop = null;
  const windows = new Map();  // id: { kind, frame, canvas, context, owner, resizable, edit }
  let looping = false, frameRequest = 0;
  let openQuestions = 0;
  let busyWaiting = false, busyGeneration = 0;

  function screenPoint(event) {
    const r = desktop.getBoundingClientRect();
    return [Math.floor(event.clientX - r.left), Math.floor(event.clientY - r.top)];
  }

  // Virtual-key codes (winlet/platform/core/types.h) of the keys the toolkit knows.
  function virtualKey(event) {
    const code = event.code || "";
    if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3);
    if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
    if (/^Numpad[0-9]$/.test(code)) return 96 + code.charCodeAt(6) - 48;
    if (/^F([1-9]|1[0-2])$/.test(code)) return 111 + Number(code.slice(1));
    const named = { Space: 32, Enter: 13, NumpadEnter: 13, Tab: 9, Escape: 27, Backspace: 8, ArrowLeft: 37, ArrowUp: 38,
                    ArrowRight: 39, ArrowDown: 40, PageUp: 33, PageDown: 34, End: 35, Home: 36, Insert: 45, Delete: 46,
                    ShiftLeft: 16, ShiftRight: 16, ControlLeft: 17, ControlRight: 17, AltLeft: 18, AltRight: 18 };
    if (code in named) return named[code];
    if (event.key && event.key.length === 1) {
      const upper = event.key.toUpperCase();
      if (upper >= "A" && upper <= "Z") return upper.charCodeAt(0);
      if (event.key >= "0" && event.key <= "9") return event.key.charCodeAt(0);
      if (event.key === " ") return 32;
    }
    return 0;
  }

  // The character a key types, as the desktops give it (0: none).
  function character(event) {
    switch (event.key) {
      case "Enter": return 13;
      case "Tab": return 9;
      case "Backspace": return 8;
      case "Escape": return 27;
    }
    if (event.ctrlKey || event.altKey || event.metaKey) return 0;
    return event.key && [...event.key].length === 1 ? event.key.codePointAt(0) : 0;
  }

  function onKey(event) {
    if (!desktop || openQuestions > 0) return;
    const target = event.target;
    const inEdit = target && target.classList && target.classList.contains("winlet-edit");
    if (inEdit) {
      // Keys stay in the edit box; Tab moves the toolkit's focus.
      if (event.type === "keydown" && event.key === "Tab") {
        event.preventDefault();
        Module._winlet_web_edit_tab(Number(target.dataset.winletId));
      }
      return;
    }
    if (target && (target.tagName === "BUTTON" || target.tagName === "INPUT" || target.tagName === "TEXTAREA")) return;
    const vk = virtualKey(event);
    if (event.type === "keydown") {
      if (vk) Module._winlet_web_key(0, vk);
      const ch = character(event);
      if (ch) Module._winlet_web_key(1, ch);
      if (vk === 9 || vk === 32 || (vk >= 33 && vk <= 40) || vk === 8) event.preventDefault();
    } else if (vk) {
      Module._winlet_web_key(2, vk);
    }
  }

  function dragFrame(record, event, resize) {
    event.preventDefault();
    const startX = event.clientX, startY = event.clientY;
    const frame = record.frame;
    const x0 = frame.offsetLeft, y0 = frame.offsetTop - CAPTION;
    const w0 = record.canvas.width, h0 = record.canvas.height;
    const target = event.currentTarget;
    try {
      target.setPointerCapture(event.pointerId);
    } catch (error) {
      // A pointer the browser does not know (a synthetic event) cannot be captured.
    }
    const move = (e) => {
      const dx = Math.round(e.clientX - startX), dy = Math.round(e.clientY - startY);
      if (resize) Module._winlet_web_configure(record.id, x0, y0, Math.max(w0 + dx, 80), Math.max(h0 + dy, 40));
      else Module._winlet_web_configure(record.id, x0 + dx, Math.max(y0 + dy, 0), w0, h0);
    };
    const up = (e) => {
      target.removeEventListener("pointermove", move);
      target.removeEventListener("pointerup", up);
      target.removeEventListener("pointercancel", up);
    };
    target.addEventListener("pointermove", move);
    target.addEventListener("pointerup", up);
    target.addEventListener("pointercancel", up);
  }

  function canvasEvents(record) {
    const canvas = record.canvas;
    canvas.addEventListener("pointerdown", (e) => {
      if (e.button !== 0) return;
      e.preventDefault();
      try {
        canvas.setPointerCapture(e.pointerId);
      } catch (error) {
        // A pointer the browser does not know (a synthetic event) cannot be captured.
      }
      if (document.activeElement && document.activeElement.classList.contains("winlet-edit")) document.activeElement.blur();
      const [x, y] = screenPoint(e);
      Module._winlet_web_pointer(record.id, 1, x, y);
    });
    canvas.addEventListener("pointermove", (e) => {
      const [x, y] = screenPoint(e);
      Module._winlet_web_pointer(record.id, 0, x, y);
    });
    const release = (e) => {
      if (e.button !== 0 && e.type === "pointerup") return;
      const [x, y] = screenPoint(e);
      Module._winlet_web_pointer(record.id, 2, x, y);
    };
    canvas.addEventListener("pointerup", release);
    canvas.addEventListener("pointercancel", release);
  }

  return {
    init(id) {
      desktop = document.getElementById(id);
      if (!desktop) {
        desktop = document.createElement("div");
        desktop.id = id;
        document.body.appendChild(desktop);
      }
      desktop.classList.add("winlet-desktop");
      desktop.replaceChildren();
      windows.clear();
      openQuestions = 0;
      busyWaiting = false;
      ++busyGeneration;  // a wait of the previous backend's leaves this one alone
      if (!document.getElementById("winlet-style")) {
        const sheet = document.createElement("style");
        sheet.id = "winlet-style";
        sheet.textContent = style;
        document.head.appendChild(sheet);
        document.addEventListener("keydown", onKey);
        document.addEventListener("keyup", onKey);
      }
    },

    create(id, kind, owner, resizable, title) {
      const record = { id, kind, owner, resizable, canvas: document.createElement("canvas") };
      record.canvas.width = 1;
      record.canvas.height = 1;
      record.context = record.canvas.getContext("2d", { alpha: false });
      if (kind === 0) {
        const frame = document.createElement("div");
        frame.className = "winlet-window";
        frame.id = "winlet-window-" + id;
        frame.dataset.winletId = id;
        frame.dataset.owner = owner;
        frame.setAttribute("role", "dialog");
        frame.style.display = "none";
        const bar = document.createElement("div");
        bar.className = "winlet-title";
        const icon = document.createElement("canvas");
        icon.className = "winlet-icon";
        icon.width = 16;
        icon.height = 16;
        icon.setAttribute("aria-hidden", "true");
        const text = document.createElement("span");
        text.className = "winlet-title-text";
        text.id = "winlet-title-" + id;
        text.textContent = title;
        frame.setAttribute("aria-labelledby", text.id);
        const close = document.createElement("button");
        close.className = "winlet-close";
        close.type = "button";
        close.textContent = "\u2715";
        close.setAttribute("aria-label", "Close");
        close.title = "Close";
        close.addEventListener("pointerdown", (e) => e.stopPropagation());
        close.addEventListener("click", (e) => {
          e.stopPropagation();
          Module._winlet_web_close(id);
        });
        bar.append(icon, text, close);
        bar.addEventListener("pointerdown", (e) => {
          if (e.button !== 0) return;
          Module._winlet_web_activate(id);
          dragFrame(record, e, false);
        });
        const client = document.createElement("div");
        client.className = "winlet-client";
        client.appendChild(record.canvas);
        frame.append(bar, client);
        if (resizable) {
          const grip = document.createElement("div");
          grip.className = "winlet-grip";
          grip.addEventListener("pointerdown", (e) => {
            if (e.button !== 0) return;
            Module._winlet_web_activate(id);
            dragFrame(record, e, true);
          });
          frame.appendChild(grip);
        }
        record.frame = frame;
        record.client = client;
        record.icon = icon;
        record.title = text;
        canvasEvents(record);
      } else {
        record.canvas.className = "winlet-popup";
        record.canvas.id = "winlet-window-" + id;
        record.canvas.dataset.owner = owner;
        record.canvas.setAttribute("aria-hidden", "true");
        record.canvas.style.display = "none";
        record.frame = record.canvas;
        canvasEvents(record);
      }
      windows.set(id, record);
      desktop.appendChild(record.frame);
    },

    createEdit(id, parent, multiline, readOnly, number, right, scroll, enabled, text) {
      const owner = windows.get(parent);
      const element = document.createElement(multiline ? "textarea" : "input");
      let resyncDigits = () => {};
      element.className = "winlet-edit";
      element.id = "winlet-window-" + id;
      element.dataset.winletId = id;
      if (!multiline) {
        element.type = "text";
        if (number) element.inputMode = "numeric";
      } else {
        element.wrap = "soft";
        element.style.overflowY = scroll ? "scroll" : "hidden";
      }
      element.readOnly = readOnly;
      element.disabled = !enabled;
      element.spellcheck = false;
      element.autocomplete = "off";
      if (right) element.style.textAlign = "right";
      element.value = text;
      if (number) {
        // Digits only, as the desktops' number boxes take them: anything else typed or pasted is
        // taken out again at once, the caret where it was.
        let last = element.value;
        element.addEventListener("input", () => {
          if (/^[0-9]*$/.test(element.value)) {
            last = element.value;
            return;
          }
          const caret = Math.max(0, (element.selectionStart || 0) - (element.value.length - last.length));
          element.value = last;
          element.setSelectionRange(caret, caret);
        });
        resyncDigits = () => { last = element.value; };
      }
      element.addEventListener("focus", () => Module._winlet_web_edit_focus(id));
      // The pointer over an edit box: the element handles it (the caret, the selection), and the
      // toolkit hears of it too (a window holding the capture sees it; a press activates).
      const report = (kind) => (e) => {
        if (kind !== 0 && e.button !== 0) return;
        e.stopPropagation();
        const [x, y] = screenPoint(e);
        Module._winlet_web_pointer(id, kind, x, y);
      };
      element.addEventListener("pointerdown", report(1));
      element.addEventListener("pointermove", report(0));
      element.addEventListener("pointerup", report(2));
      const record = { id, kind: 2, owner: parent, frame: element, edit: element, resync: resyncDigits };
      windows.set(id, record);
      (owner && owner.client ? owner.client : desktop).appendChild(element);
    },

    destroy(id) {
      const record = windows.get(id);
      if (!record) return;
      windows.delete(id);
      if (document.activeElement === record.frame) record.frame.blur();
      record.frame.remove();
    },

    show(id, visible) {
      const record = windows.get(id);
      if (record) record.frame.style.display = visible ? "" : "none";
    },

    place(id, x, y, w, h) {
      const record = windows.get(id);
      if (!record) return;
      const f = record.frame.style;
      if (record.kind === 0) {
        // The frame element is the client area's box; the title bar stands above it.
        f.left = x + "px";
        f.top = y + CAPTION + "px";
        f.width = w + "px";
        f.height = h + "px";
        record.client.style.width = w + "px";
        record.client.style.height = h + "px";
      } else {
        f.left = x + "px";
        f.top = y + "px";
        if (record.kind === 2) {
          f.width = w + "px";
          f.height = h + "px";
        }
      }
      if (record.canvas && (record.canvas.width !== w || record.canvas.height !== h)) {
        record.canvas.width = Math.max(w, 1);
        record.canvas.height = Math.max(h, 1);
        record.canvas.style.width = Math.max(w, 1) + "px";
        record.canvas.style.height = Math.max(h, 1) + "px";
      }
    },

    setTitle(id, title) {
      const record = windows.get(id);
      if (record && record.title) record.title.textContent = title;
    },

    setIcon(id, rgba, w, h) {
      const record = windows.get(id);
      if (!record || !record.icon) return;
      record.icon.width = w;
      record.icon.height = h;
      record.icon.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), w, h), 0, 0);
    },

    stack(ids) {
      let z = 1;
      for (const id of ids) {
        const record = windows.get(id);
        if (record) record.frame.style.zIndex = record.kind === 1 ? 100000 + z++ : z++;
      }
    },

    focus(id, top) {
      for (const record of windows.values())
        if (record.kind === 0) record.frame.classList.toggle("winlet-active", record.id === top);
      const record = windows.get(id);
      if (record && record.kind === 2) {
        if (document.activeElement !== record.edit) record.edit.focus({ preventScroll: true });
      } else if (document.activeElement && document.activeElement.classList.contains("winlet-edit")) {
        document.activeElement.blur();
      }
    },

    blit(id, rgba, x, y, w, h) {
      const record = windows.get(id);
      if (!record || !record.context) return;
      record.context.putImageData(new ImageData(rgba, w, h), x, y);
      // When the first picture of a window reached the page (for measuring the start-up).
      if (Module.winletFirstCopy === undefined) Module.winletFirstCopy = performance.now();
    },

    cursor(busy) {
      (Module.winletCursorLog = Module.winletCursorLog || []).push(busy ? "busy" : "arrow");
      desktop.classList.toggle("winlet-busy", busy);
    },

    // Busy work waits (WebBackend::run_busy): the browser shows a pointer's new style only after the
    // script has returned, in a frame, and a moment after it (Chromium looks at the pointer again
    // some 20 ms after a frame has changed its style). The work runs once the next frame has come
    // and BUSY_WAIT ms more have passed, or Module.winletBusyWait ms where a test sets that. Each
    // run is logged in Module.winletBusyLog, for tests: the pointer's style over every window
    // before and after the work, and how long the work waited and took.
    busyWait() {
      if (busyWaiting) return;
      busyWaiting = true;
      const BUSY_WAIT = 50;
      const asked = performance.now(), generation = busyGeneration;
      requestAnimationFrame(() => {
        setTimeout(() => {
          if (generation !== busyGeneration) return;
          const styles = () => [...windows.values()].filter((r) => r.kind === 0)
                                                     .map((r) => getComputedStyle(r.canvas).cursor);
          const entry = { waited: performance.now() - asked, before: styles() };
          const started = performance.now();
          Module._winlet_web_busy_ready();
          entry.took = performance.now() - started;
          entry.after = styles();
          (Module.winletBusyLog = Module.winletBusyLog || []).push(entry);
        }, Module.winletBusyWait !== undefined ? Module.winletBusyWait : BUSY_WAIT);
      });
    },
    // The busy work has run (from the wait above, or called by a test itself): a wait still to
    // come is void.
    busyDone() {
      busyWaiting = false;
      ++busyGeneration;
    },

    question(question, owner, text, caption, yesNo) {
      const veil = document.createElement("div");
      veil.className = "winlet-veil";
      veil.style.zIndex = 200000;
      const box = document.createElement("div");
      box.className = "winlet-question";
      box.setAttribute("role", "alertdialog");
      box.setAttribute("aria-modal", "true");
      box.dataset.owner = owner;
      const head = document.createElement("div");
      head.className = "winlet-question-caption";
      head.id = "winlet-question-caption-" + question;
      head.textContent = caption;
      const body = document.createElement("div");
      body.className = "winlet-question-text";
      body.id = "winlet-question-text-" + question;
      body.textContent = text;
      box.setAttribute("aria-labelledby", head.id);
      box.setAttribute("aria-describedby", body.id);
      const buttons = document.createElement("div");
      buttons.className = "winlet-question-buttons";
      const answer = (yes) => {
        veil.remove();
        --openQuestions;
        Module._winlet_web_answer(question, yes ? 1 : 0);
      };
      const labels = yesNo ? [["Yes", true], ["No", false]] : [["OK", true]];
      for (const entry of labels) {
        const label = entry[0], yes = entry[1];
        const button = document.createElement("button");
        button.type = "button";
        button.textContent = label;
        button.addEventListener("click", () => answer(yes));
        buttons.appendChild(button);
      }
      box.append(head, body, buttons);
      veil.appendChild(box);
      desktop.appendChild(veil);
      // Over the middle of its owner, or of the desktop.
      const over = windows.get(owner);
      const area = over ? over.frame.getBoundingClientRect() : desktop.getBoundingClientRect();
      const d = desktop.getBoundingClientRect();
      const b = box.getBoundingClientRect();
      box.style.left = Math.max(0, Math.round(area.left - d.left + (area.width - b.width) / 2)) + "px";
      box.style.top = Math.max(0, Math.round(area.top - d.top + (area.height - b.height) / 2)) + "px";
      ++openQuestions;
      buttons.firstChild.focus();
    },

    screenSize() {
      return desktop ? [desktop.clientWidth, desktop.clientHeight] : [window.innerWidth, window.innerHeight];
    },

    editSetText(id, text) {
      const record = windows.get(id);
      if (record && record.edit) {
        record.edit.value = text;
        record.resync();
      }
    },
    editText(id) {
      const record = windows.get(id);
      if (!record || !record.edit) return "";
      // A textarea keeps its lines with "\n" alone; the toolkit's texts break them with "\r\n".
      return record.edit.tagName === "TEXTAREA" ? record.edit.value.replace(/\r?\n/g, "\r\n") : record.edit.value;
    },
    editEnable(id, enabled) {
      const record = windows.get(id);
      if (record && record.edit) record.edit.disabled = !enabled;
    },
    editSelect(id, start, end) {
      const record = windows.get(id);
      if (!record || !record.edit) return;
      const size = record.edit.value.length;
      if (end < 0 || end > size) end = size;
      start = Math.max(0, Math.min(start, size));
      record.edit.setSelectionRange(Math.min(start, end), Math.max(start, end));
    },
    editFont(id, css) {
      const record = windows.get(id);
      if (record && record.edit) record.edit.style.font = css;
    },

    // The frame loop: every animation frame runs the backend's frame (web_input.cpp).
    run() {
      if (looping) return;
      looping = true;
      const frame = (time) => {
        if (!looping) return;
        const started = performance.now();
        Module._winlet_web_frame(time);
        const stats = Module.winletFrameStats || (Module.winletFrameStats = { frames: 0, script: 0 });
        stats.frames++;
        stats.script += performance.now() - started;
        if (looping) frameRequest = requestAnimationFrame(frame);
      };
      frameRequest = requestAnimationFrame(frame);
    },
    stop() {
      looping = false;
      cancelAnimationFrame(frameRequest);
    },

    ended(text) {
      for (const record of windows.values()) record.frame.remove();
      windows.clear();
      const note = document.createElement("div");
      note.className = "winlet-ended";
      note.id = "winlet-ended";
      note.setAttribute("role", "status");
      note.textContent = text;
      desktop.appendChild(note);
    },

    // For tests: the element of a window.
    element(id) {
      const record = windows.get(id);
      return record ? record.frame : null;
    },
  };
})();
