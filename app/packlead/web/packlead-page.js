// The page's start of Packlead: the address's query gives the program's arguments
// (index.html?seed=N is "packlead --seed N"), the font is loaded before the program measures any
// text, and what the program writes to standard error is shown on the page.
"use strict";
var Module = (function() {
  const query = new URLSearchParams(location.search);
  const args = query.has("seed") ? ["--seed", query.get("seed")] : [];
  const status = () => document.getElementById("packlead-status");
  return {
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.error(text);
      const element = status();
      if (element) element.textContent += text + "\n";
    },
    preRun: [() => {
      addRunDependency("font");
      document.fonts.load('10pt "DejaVu Sans"').then(() => removeRunDependency("font"),
                                                     () => removeRunDependency("font"));
    }],
    onRuntimeInitialized: () => { Module.packleadStarted = performance.now(); },
  };
})();
