'use strict';
// The page's controls. Every value shown here comes computed and formatted from the engine
// (calc/ compiled to WebAssembly); the script only places it, and keeps what was entered.

const byId = (id) => document.getElementById(id);
const fields = {
  variables: byId('variables'),
  factors: byId('factors'),
  pattern: byId('pattern'),
  loadings: byId('loadings'),
  phi: byId('phi'),
};
const influence = byId('influence');
const message = byId('message');
const status = byId('status');
const analysisMessage = byId('analysis-message');
const analysisStatus = byId('analysis-status');
const solution = byId('solution');
const threshold = byId('threshold');
let engine = null;
// The factor correlations and the method that the loadings' field's estimate came from, until the
// field is edited: Calculate then takes the estimate, every digit, and says where it came from.
let estimatedFrom = null;
// The analysis' inputs that the calculator's fields were taken from ("Use these"), until one of
// them is edited: Calculate then runs that analysis again and takes its numbers as they are.
let analysedFrom = null;
let shown = null; // the inputs of the solution shown, to draw its path diagram again
let downloads = null; // the report and the CSV table of the solution shown
let analysis = null; // the analysis shown: its inputs and what the engine gave
let auditReport = null; // the report of the check against the paper shown

// Says a text in a message or status line. Emptied first, so that the same text said twice is
// announced twice; a later text (or none) wins over one still waiting for its frame.
const said = new Map();
function say(text, line = message) {
  const turn = (said.get(line) ?? 0) + 1;
  said.set(line, turn);
  line.textContent = '';
  if (text)
    requestAnimationFrame(() => {
      if (said.get(line) === turn)
        line.textContent = text;
    });
}

// The message line under the form that holds a control (the calculator's for no control).
function messageLineOf(control) {
  return control?.form === byId('analysis-form') ? analysisMessage : message;
}

// A failure names its field by id and, where it can, the stretch of the text at fault: that
// field gets the focus and the stretch is selected and scrolled into view.
function showFailure(failure, line = message) {
  say(failure.message, line);
  const field = byId(failure.field);
  if (!field)
    return;
  if (field.closest('details'))
    field.closest('details').open = true;
  field.focus();
  if (failure.start !== undefined) {
    field.setSelectionRange(failure.start, failure.end);
    const lineHeight = parseFloat(getComputedStyle(field).lineHeight) || 20;
    field.scrollTop = Math.max(0, (failure.line - 3) * lineHeight);
  }
}

function element(tag, text, attributes = {}) {
  const node = document.createElement(tag);
  if (text !== undefined)
    node.textContent = text;
  for (const [name, value] of Object.entries(attributes))
    node.setAttribute(name, value);
  return node;
}

function cellElement(cell, tag = 'td') {
  const node = element(tag, cell.shown);
  if (cell.full)
    node.title = cell.full;
  if (cell.undefined) {
    node.className = 'undefined';
    node.title = 'not defined: see the notes';
  }
  return node;
}

// A table in a box of its own that scrolls sideways where the screen is narrower, with a cue
// that it does (the box's class `overflows`, set while it is too narrow for its table); a
// picture's figure has its own cue.
const overflowWatch = new ResizeObserver((entries) => {
  for (const { target } of entries)
    target.parentElement.classList.toggle('overflows', target.scrollWidth > target.clientWidth + 1);
});
function scrolling(content, name) {
  const box = element('div', undefined, { class: 'scroll-box' });
  const scroller = element('div', undefined, { class: 'scroller', tabindex: '0', role: 'region', 'aria-label': name });
  scroller.append(content);
  box.append(element('p', 'Scroll sideways for every column', { class: 'scroll-cue', 'aria-hidden': 'true' }), scroller);
  overflowWatch.observe(scroller);
  return box;
}

function tableElement(caption, table) {
  const node = element('table');
  node.append(element('caption', caption));
  const head = node.createTHead().insertRow();
  for (const column of table.columns)
    head.append(element('th', column.name, { scope: 'col', title: column.meaning }));
  const body = node.createTBody();
  for (const row of table.rows) {
    const line = body.insertRow();
    row.forEach((cell, index) => line.append(index === 0 ? cellElement(cell, 'th') : cellElement(cell)));
    line.firstChild.scope = 'row';
  }
  return scrolling(node, caption);
}

function coefficientsElement(caption, coefficients) {
  const node = element('table');
  node.append(element('caption', caption));
  const body = node.createTBody();
  for (const coefficient of coefficients) {
    const line = body.insertRow();
    line.append(element('th', coefficient.name, { scope: 'row', title: coefficient.meaning }), cellElement(coefficient.value));
  }
  return scrolling(node, caption);
}

function notesElements(notes) {
  return notes.map((note) => element('p', 'Note: ' + note, { class: 'note' }));
}

// The pictures are SVG text from the engine: parsed as SVG, never as HTML.
function showPicture(id, svgText) {
  const parsed = new DOMParser().parseFromString(svgText, 'image/svg+xml');
  byId(id).replaceChildren(document.importNode(parsed.documentElement, true));
  overflowWatch.observe(byId(id));
}

function showPathDiagram(shownSolution) {
  showPicture('path-diagram', shownSolution.pathDiagram);
  byId('path-caption').textContent = shownSolution.pathDiagramCaption;
}

function showSolution(result) {
  solution.hidden = false;
  const noSolution = byId('no-solution');
  const notes = byId('notes');
  const source = byId('solution-source');
  source.hidden = !result.source;
  source.textContent = result.source ?? '';
  notes.replaceChildren();
  if (!result.solution) {
    noSolution.hidden = false;
    // What was set aside in reading is said here, having no solution's notes to go into.
    noSolution.textContent = ['No hierarchical solution: ' + result.noSolutionMessage,
                              ...result.readingNotes.map((note) => 'Note: ' + note)].join('\n');
    byId('solution-body').hidden = true;
    downloads = null;
    return;
  }
  const solved = result.solution;
  noSolution.hidden = true;
  byId('solution-body').hidden = false;
  byId('tables').replaceChildren(tableElement('By variable', solved.variables),
                                 coefficientsElement('Coefficients of the whole solution', solved.coefficients),
                                 tableElement('By factor', solved.factors));
  notes.append(...notesElements(solved.notes));
  showPathDiagram(solved);
  showPicture('variance-bars', solved.varianceBars);
  downloads = { report: solved.report, csv: solved.csv };
}

function fieldTexts(...names) {
  return Object.fromEntries(names.map((name) => [name, fields[name].value]));
}

// Nothing of an earlier result stays to be copied or downloaded as if it were the current one.
function clearResult() {
  influence.value = '';
  byId('copy').disabled = true;
  solution.hidden = true;
  downloads = null;
  shown = null;
  say('', status);
}

// Whether a number control holds a number in its range (a whole one where its step is 1); its
// other steps are only the spin buttons'.
function holdsNumberInRange(control) {
  const validity = control.validity;
  return control.value !== '' && !validity.badInput && !validity.rangeUnderflow && !validity.rangeOverflow
    && !(validity.stepMismatch && control.step === '1');
}

function rangeMessage(control) {
  const whole = control.step === '1' ? 'a whole number' : 'a number';
  return `${control.labels[0].textContent} must be ${whole} from ${control.min} to ${control.max}.`;
}

// The path diagram's display threshold, as its control holds it; the default while it holds none.
function thresholdChosen() {
  return holdsNumberInRange(threshold) ? threshold.valueAsNumber : Number(threshold.defaultValue);
}

function calculate() {
  if (!engine)
    return;
  const inputs = { texts: fieldTexts('variables', 'factors', 'pattern', 'loadings'), estimatedFrom, analysedFrom };
  const result = engine.calculate(inputs.texts, estimatedFrom, analysedFrom, thresholdChosen());
  if (!result.ok) {
    clearResult();
    showFailure(result, messageLineOf(byId(result.field)));
    return;
  }
  say('');
  shown = inputs;
  influence.value = result.influence;
  byId('copy').disabled = false;
  showSolution(result);
  const count = result.influence.split('\n').filter(Boolean).length;
  say(result.solution ? `Calculated: ${count} influences, and the hierarchical solution below.`
                      : `Calculated: ${count} influences. No hierarchical solution: ${result.noSolution}.`, status);
}

function redrawPathDiagram() {
  if (!holdsNumberInRange(threshold)) {
    say(rangeMessage(threshold));
    return;
  }
  if (!engine || !shown)
    return;
  const result = engine.calculate(shown.texts, shown.estimatedFrom, shown.analysedFrom, thresholdChosen());
  if (result.ok && result.solution)
    showPathDiagram(result.solution);
}

function clearAll() {
  for (const field of Object.values(fields))
    field.value = '';
  clearResult();
  byId('estimate-summary').textContent = '';
  estimatedFrom = null;
  analysedFrom = null;
  say('');
  keepSoon();
  fields.variables.focus();
}

function fillWorkedExample() {
  clearAll();
  for (const name of ['variables', 'factors', 'pattern', 'loadings'])
    fields[name].value = workedExample[name];
  keepSoon();
  byId('calculate').focus();
}

async function copyInfluence() {
  try {
    await navigator.clipboard.writeText(influence.value);
  } catch {
    influence.focus();
    influence.select();
    document.execCommand('copy');
  }
}

function estimateLoadings() {
  if (!engine)
    return;
  const from = { ...fieldTexts('factors', 'phi'), method: byId('method').value };
  const result = engine.estimateLoadings(from);
  if (!result.ok) {
    byId('estimate-summary').textContent = '';
    showFailure(result);
    return;
  }
  say('');
  fields.loadings.value = result.loadings;
  estimatedFrom = from;
  analysedFrom = null;
  keepSoon();
  byId('estimate-summary').textContent =
    'The estimated loadings are in the Second-Order Loadings field.\n' + result.notes.join('\n');
}

function download(text, name, type) {
  const link = element('a', undefined, { download: name });
  link.href = URL.createObjectURL(new Blob([text], { type }));
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// The analysis of a correlation matrix.

const analysisControls = ['correlations', 'observations', 'analysis-factors', 'extraction', 'rotation', 'gamma',
                          'epsilon', 'promax-power', 'promax-target', 'starts', 'seed', 'kaiser', 'analysis-method']
  .map(byId);

// A setting applies to the rotations its box names; the others are hidden and not checked.
function showSettingsThatApply() {
  const rotation = byId('rotation').value;
  for (const box of document.querySelectorAll('[data-rotations]'))
    box.hidden = !box.dataset.rotations.split(' ').includes(rotation);
}

// The analysis' inputs as the engine takes them: texts, choices, and the settings as numbers (NaN
// for none), which the engine checks against their ranges.
function analysisInputs() {
  const inputs = {};
  for (const control of analysisControls) {
    if (control.type === 'checkbox')
      inputs[control.id] = control.checked;
    else if (control.type === 'number')
      inputs[control.id] = control.valueAsNumber;
    else
      inputs[control.id] = control.value;
  }
  return inputs;
}

function clearAnalysis() {
  analysis = null;
  byId('analysis-result').hidden = true;
  byId('analysis').classList.toggle('has-results', !byId('suggestion').hidden || !byId('audit-result').hidden);
}

// Runs a computation of the analysis after the line that says it is running has been drawn: a
// long search or simulation holds the page until it ends.
function runAnalysis(working, compute) {
  if (!engine)
    return;
  const inputs = analysisInputs();
  const buttons = [byId('analyse'), byId('suggest'), byId('audit')];
  buttons.forEach((button) => { button.disabled = true; });
  say('', analysisMessage);
  analysisStatus.textContent = working;
  requestAnimationFrame(() => setTimeout(() => {
    buttons.forEach((button) => { button.disabled = false; });
    compute(inputs);
    byId('analysis').classList.toggle('has-results',
                                      ['suggestion', 'analysis-result', 'audit-result'].some((id) => !byId(id).hidden));
  }, 0));
}

function analyse() {
  runAnalysis('Extracting and rotating…', (inputs) => {
    const result = engine.analyse(inputs);
    if (!result.ok) {
      clearAnalysis();
      say('', analysisStatus);
      showFailure(result, analysisMessage);
      return;
    }
    analysis = { inputs, result };
    byId('analysis-result').hidden = false;
    byId('analysis-settings').textContent = `${result.settings}.`;
    const tables = [tableElement('Pattern and communalities (h2)', result.pattern),
                    tableElement('Structure', result.structure),
                    tableElement('Factor correlations (Φ)', result.phi),
                    coefficientsElement('Fit', result.fit)];
    if (result.search.length)
      tables.push(coefficientsElement("The rotation's search", result.search));
    byId('analysis-tables').replaceChildren(...tables);
    byId('analysis-notes').replaceChildren(...notesElements(result.notes));
    const secondOrder = byId('second-order');
    if (result.use) {
      secondOrder.replaceChildren(tableElement('Second-order loadings', result.loadings),
                                  ...notesElements(result.estimateNotes));
      if (result.noSolution)
        secondOrder.append(element('p', `No hierarchical solution: ${result.noSolution}.`));
    } else {
      secondOrder.replaceChildren(element('p', result.noSecondOrder));
    }
    byId('use').disabled = !result.use;
    say(`Extracted and rotated: ${result.factors} factors of ${result.variables} variables, below.`
        + (result.use ? ' Use these takes them into the calculator.' : ' ' + result.noSecondOrder), analysisStatus);
  });
}

function suggestFactors() {
  runAnalysis('Suggesting the number of factors…', (inputs) => {
    const result = engine.suggestFactors(inputs);
    if (!result.ok) {
      byId('suggestion').hidden = true;
      say('', analysisStatus);
      showFailure(result, analysisMessage);
      return;
    }
    byId('suggestion').hidden = false;
    byId('suggestion-table').replaceChildren(tableElement('Eigenvalues, parallel analysis and MAP', result.table));
    byId('suggestions').replaceChildren(...result.suggestions.map((text) => element('li', text)));
    showPicture('scree-plot', result.screePlot);
    say(result.suggestions.join(' '), analysisStatus);
  });
}

// The printed table with the cells that the best convention does not reproduce within their
// rounding marked, what it gives in each one's title.
function printedElement(caption, table) {
  const box = tableElement(caption, table);
  const rows = box.querySelectorAll('tbody tr');
  table.rows.forEach((row, i) => row.forEach((cell, j) => {
    if (cell.reproduced !== undefined) {
      const node = rows[i].children[j];
      node.classList.add('differs');
      node.title = `reproduced ${cell.reproduced}`;
      node.append(element('span', ` (reproduced ${cell.reproduced})`, { class: 'visually-hidden' }));
    }
  }));
  return box;
}

// "Check against the paper": the audit's starts are its own unless the user chose a number.
function audit() {
  runAnalysis('Checking every convention against the paper…', (inputs) => {
    const starts = byId('starts');
    if (!starts.dataset.chosen && starts.value === starts.defaultValue)
      delete inputs.starts;
    const redrawings = byId('redrawings');
    const result = engine.audit({ ...inputs, 'audit-pattern': byId('audit-pattern').value,
                                  'audit-phi': byId('audit-phi').value, redrawings: redrawings.valueAsNumber });
    const shownResult = byId('audit-result');
    if (!result.ok) {
      shownResult.hidden = true;
      auditReport = null;
      say('', analysisStatus);
      showFailure(result, analysisMessage);
      return;
    }
    shownResult.hidden = false;
    // The verdict is announced from its own place, once the result it heads is shown.
    say('', analysisStatus);
    say(result.verdict, byId('audit-verdict'));
    const ranking = tableElement('The conventions ranked, best first (those that reproduce the table marked)',
                                 result.ranking);
    ranking.querySelectorAll('tbody tr').forEach((row, r) => {
      if (result.reproduces[r]) {
        row.classList.add('reproduces');
        row.firstChild.append(element('span', ' (reproduces)', { class: 'visually-hidden' }));
      }
    });
    ranking.querySelector('table').classList.add('ranking');
    const tables = [ranking];
    if (result.pattern)
      tables.push(printedElement('Pattern, as printed (highlighted: not reproduced by the best convention)',
                                 result.pattern));
    if (result.phi)
      tables.push(printedElement('Factor correlations, as printed', result.phi));
    if (result.sensitivity.rows.length)
      tables.push(tableElement('The best convention on the matrix redrawn within its printed rounding',
                               result.sensitivity));
    byId('audit-tables').replaceChildren(...tables);
    byId('audit-notes').replaceChildren(...notesElements(result.notes));
    auditReport = result.report;
  });
}

// "Use these": the pattern and the loadings into the calculator's fields, with the counts, every
// digit; Calculate then takes the analysis' numbers themselves.
function useAnalysis() {
  if (!analysis?.result.use)
    return;
  const use = analysis.result.use;
  for (const name of ['variables', 'factors', 'pattern', 'loadings'])
    fields[name].value = use[name];
  byId('estimate-summary').textContent = '';
  estimatedFrom = null;
  analysedFrom = analysis.inputs;
  clearResult();
  keepSoon();
  byId('calculate').focus();
  say("The pattern and the second-order loadings are in the calculator's fields: press Calculate.", status);
}

// What was entered is kept in the browser's local storage, and put back when the page opens.

const storageKey = 'varnex-inputs';
const kept = [...document.querySelectorAll('input[id], textarea[id]:not([readonly]), select[id]')];
let keepTimer = 0;

function keepNow() {
  clearTimeout(keepTimer);
  keepTimer = 0;
  const values = Object.fromEntries(kept.map((control) => [control.id, control.type === 'checkbox' ? control.checked
                                                                                                     : control.value]));
  try {
    localStorage.setItem(storageKey, JSON.stringify({ values, estimatedFrom, analysedFrom }));
  } catch {
    say('This browser does not keep these inputs (its storage is off or full); they stay until the page closes.');
  }
}

function keepSoon() {
  clearTimeout(keepTimer);
  keepTimer = setTimeout(keepNow, 300);
}

// The lists' choices and the settings' rotations, from the engine's catalogue of methods.
function showCatalogue(catalogue) {
  for (const [id, choices] of Object.entries(catalogue)) {
    if (id !== 'appliesTo')
      byId(id).replaceChildren(...choices.map((choice, place) => new Option(choice.words, choice.name, place === 0,
                                                                             place === 0)));
  }
  for (const [id, rotations] of Object.entries(catalogue.appliesTo))
    byId(id).closest('[data-rotations]').dataset.rotations = rotations.join(' ');
}

function restoreInputs(listsOnly = false) {
  let stored = null;
  try {
    stored = JSON.parse(localStorage.getItem(storageKey));
  } catch {
    return;
  }
  if (typeof stored?.values !== 'object' || stored.values === null)
    return;
  for (const control of kept.filter((control) => !listsOnly || control.tagName === 'SELECT')) {
    const value = stored.values[control.id];
    if (control.type === 'checkbox' && typeof value === 'boolean')
      control.checked = value;
    else if (typeof value === 'string' && (control.tagName !== 'SELECT' || [...control.options].some((o) => o.value === value)))
      control.value = value;
  }
  if (listsOnly)
    return;
  estimatedFrom = shaped(stored.estimatedFrom, { factors: 'string', phi: 'string', method: 'string' });
  analysedFrom = shaped(stored.analysedFrom, Object.fromEntries(analysisControls.map((control) =>
    [control.id, control.type === 'checkbox' ? 'boolean' : control.type === 'number' ? 'number' : 'string'])));
}

// What the storage gives back, if it has the types the engine takes (it may have been edited).
function shaped(value, types) {
  return typeof value === 'object' && value !== null
    && Object.entries(types).every(([key, type]) => typeof value[key] === type) ? value : null;
}

function forgetInputs() {
  clearTimeout(keepTimer);
  keepTimer = 0;
  try {
    localStorage.removeItem(storageKey);
  } catch {
    // Nothing was kept.
  }
  for (const control of kept) {
    if (control.type === 'checkbox')
      control.checked = control.defaultChecked;
    else if (control.tagName === 'SELECT')
      control.value = [...control.options].find((option) => option.defaultSelected)?.value ?? control.options[0].value;
    else
      control.value = control.defaultValue;
  }
  delete byId('starts').dataset.chosen;
  estimatedFrom = null;
  analysedFrom = null;
  clearResult();
  clearAnalysis();
  byId('suggestion').hidden = true;
  byId('audit-result').hidden = true;
  auditReport = null;
  byId('analysis').classList.remove('has-results');
  byId('estimate-summary').textContent = '';
  showSettingsThatApply();
  say('Your inputs are forgotten: this browser keeps nothing of them.', status);
}

// Counts take digits only, as the calculator's key filter lets them in. What else is typed,
// pasted or dropped is refused whole, never cut, with a message in place of the beep.
for (const count of document.querySelectorAll('input.count')) {
  count.addEventListener('beforeinput', (event) => {
    const text = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
    if (!event.inputType.startsWith('insert') || !text)
      return;
    // A digit typed beyond the field's length is simply not taken, as in the calculator's field.
    const selected = count.selectionEnd - count.selectionStart;
    const cut = event.inputType !== 'insertText' && count.value.length - selected + text.length > count.maxLength;
    if (/[^0-9]/.test(text) || cut) {
      event.preventDefault();
      say(`${count.labels[0].textContent} takes digits only, at most ${count.maxLength}: "${text}" was not entered.`,
          messageLineOf(count));
    }
  });
}

// A file dropped on a matrix field, or opened into it, fills it, unless the field would refuse
// its text as a paste. More than four bytes a character a text cannot take, so a file far too
// large is refused from a slice of it, never read whole.
async function fillFromFile(field, file) {
  if (!engine)
    return;
  const line = messageLineOf(field);
  const bytes = new Uint8Array(await file.slice(0, 4 * engine.maxInsertedCharacters + 4).arrayBuffer());
  // Spreadsheets save "Unicode text" as UTF-16 with its byte order mark.
  const encoding = bytes[0] === 0xFF && bytes[1] === 0xFE ? 'utf-16le' : bytes[0] === 0xFE && bytes[1] === 0xFF ? 'utf-16be'
                                                                                                               : 'utf-8';
  const text = new TextDecoder(encoding).decode(bytes);
  const refusal = engine.insertionRefused(text);
  if (refusal) {
    say(`${file.name}: ${refusal}`, line);
    return;
  }
  field.value = text;
  field.dispatchEvent(new Event('input', { bubbles: true }));
  field.focus();
  field.setSelectionRange(0, 0);
  say('', line);
}

for (const matrix of document.querySelectorAll('textarea.matrix')) {
  // A matrix field refuses, as the calculator's do, a paste or a drop that no matrix could be.
  for (const [type, data] of [['paste', 'clipboardData'], ['drop', 'dataTransfer']]) {
    matrix.addEventListener(type, (event) => {
      const refusal = engine ? engine.insertionRefused(event[data]?.getData('text/plain') ?? '') : '';
      if (refusal) {
        event.preventDefault();
        say(refusal, messageLineOf(matrix));
      }
    });
  }
  matrix.addEventListener('dragover', (event) => {
    if (event.dataTransfer.types.includes('Files')) {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
    }
  });
  matrix.addEventListener('drop', (event) => {
    if (event.dataTransfer.files.length) {
      event.preventDefault();
      fillFromFile(matrix, event.dataTransfer.files[0]);
    }
  });
}
// Elsewhere, a dropped file would replace the page with itself.
addEventListener('dragover', (event) => {
  if (!event.defaultPrevented && event.dataTransfer.types.includes('Files')) {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'none';
  }
});
addEventListener('drop', (event) => {
  if (!event.defaultPrevented && event.dataTransfer.files.length) {
    event.preventDefault();
    say('Drop a file on a matrix field to fill it with the file.');
  }
});
for (const button of document.querySelectorAll('button.open-file')) {
  button.addEventListener('click', () => {
    const picker = element('input', undefined, { type: 'file', accept: '.txt,.csv,.tsv,.dat,.tex,.md,text/*' });
    picker.addEventListener('change', () => {
      if (picker.files.length)
        fillFromFile(byId(button.dataset.field), picker.files[0]);
    });
    picker.click();
  });
}

// An edit of what was taken over ends the taking over: the fields are then read as they are.
fields.loadings.addEventListener('input', () => {
  estimatedFrom = null;
});
for (const name of ['variables', 'factors', 'pattern', 'loadings'])
  fields[name].addEventListener('input', () => {
    analysedFrom = null;
  });
document.addEventListener('input', keepSoon);
document.addEventListener('change', keepSoon);
addEventListener('pagehide', () => {
  if (keepTimer)
    keepNow();
});

byId('calculator').addEventListener('submit', (event) => {
  event.preventDefault();
  calculate();
});
byId('analysis-form').addEventListener('submit', (event) => {
  event.preventDefault();
  analyse();
});
byId('clear').addEventListener('click', clearAll);
byId('example').addEventListener('click', fillWorkedExample);
byId('copy').addEventListener('click', copyInfluence);
byId('estimate').addEventListener('click', estimateLoadings);
byId('suggest').addEventListener('click', suggestFactors);
byId('use').addEventListener('click', useAnalysis);
byId('audit').addEventListener('click', audit);
byId('forget').addEventListener('click', forgetInputs);
byId('rotation').addEventListener('change', showSettingsThatApply);
byId('starts').addEventListener('input', () => { byId('starts').dataset.chosen = 'true'; });
threshold.addEventListener('change', redrawPathDiagram);
byId('download-report').addEventListener('click', () => {
  if (downloads)
    download(downloads.report, 'varnex-report.html', 'text/html;charset=utf-8');
});
byId('download-csv').addEventListener('click', () => {
  if (downloads)
    download(downloads.csv, 'varnex-solution.csv', 'text/csv;charset=utf-8');
});
// The rotated pattern and Phi, every digit, as varnex-calc's --pattern-out and --phi-out write them.
byId('download-audit').addEventListener('click', () => {
  if (auditReport)
    download(auditReport, 'varnex-audit.html', 'text/html;charset=utf-8');
});
byId('download-pattern').addEventListener('click', () => {
  if (analysis)
    download(analysis.result.patternRows, 'varnex-pattern.txt', 'text/plain;charset=utf-8');
});
byId('download-phi').addEventListener('click', () => {
  if (analysis)
    download(analysis.result.phiRows, 'varnex-phi.txt', 'text/plain;charset=utf-8');
});

restoreInputs();
showSettingsThatApply();

// The module takes the engine compiled from the page's own bytes (at the head of the page).
engineCompiled.then((compiled) => VarnexModule({
  instantiateWasm(imports, receive) {
    WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
    return {};
  },
})).then((module) => {
  engine = module;
  showCatalogue(engine.catalogue());
  // The lists were empty when the kept inputs were put back: their choices too, now.
  restoreInputs(true);
  showSettingsThatApply();
  for (const [id, [least, most]] of Object.entries(engine.settingRanges())) {
    byId(id).min = least;
    byId(id).max = most;
  }
  for (const id of ['calculate', 'estimate', 'analyse', 'suggest', 'audit'])
    byId(id).disabled = false;
  document.documentElement.dataset.ready = 'true';
  performance.mark('varnex-ready'); // for the benchmark of the page's start
}, () => {
  say('This browser cannot run the calculation: it needs WebAssembly with exceptions and DecompressionStream '
      + '(Chrome or Edge 95, Firefox 113, Safari 16.4 or later).');
});
