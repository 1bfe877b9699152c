// The page's engine (calc/ compiled to WebAssembly) against varnex-calc, case by case, from one
// table: what one computes, prints or refuses, the other must too, byte for byte. The matrix texts
// are written to files named by the page's captions, so that varnex-calc names them in its
// messages and its report as the page does.
//
// Usage: node engine_cases.js MODULE VARNEX_CALC FIXTURES_FOLDER EXAMPLE_FOLDER
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const [modulePath, calc, fixtures, example] = process.argv.slice(2).map((argument) => path.resolve(argument));
const patternName = 'First-Order Pattern Matrix';
const loadingsName = 'Second-Order Loadings';
const phiName = 'Factor Correlations';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'varnex-engine-'));
const read = (...parts) => fs.readFileSync(path.join(...parts), 'utf8');

// A pseudo-random 99 x 10 pattern, the largest the calculator takes, with loadings to match.
function largest() {
  let seed = 20261214;
  const next = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const rows = [];
  for (let i = 0; i < 99; ++i)
    rows.push(Array.from({ length: 10 }, () => (next() * 1.6 - 0.8).toFixed(3)).join('\t'));
  return { variables: '99', factors: '10', pattern: rows.join('\n') + '\n',
           loadings: Array.from({ length: 10 }, (_, j) => (0.35 + j * 0.06).toFixed(2)).join('\n') + '\n' };
}

const workedExample = { variables: '15', factors: '5', pattern: read(example, 'pattern.txt'),
                        loadings: read(example, 'loadings.txt') };
const cases = [
  { name: 'worked example', ...workedExample },
  { name: 'worked example, CR LF', ...workedExample, pattern: workedExample.pattern.replace(/\n/g, '\r\n') },
  { name: 'largest', ...largest() },
  { name: 'SPSS table', variables: '9', factors: '3', pattern: read(fixtures, 'pastes', 'spss_table.txt'),
    loadings: '.6\n.7\n.5\n' },
  { name: 'a letter for a digit', ...workedExample, pattern: workedExample.pattern.replace('.74\t.00', '.74\tO.00') },
  { name: 'a row short', ...workedExample, pattern: workedExample.pattern.split('\n').slice(1).join('\n') },
  { name: 'a value beyond a double', ...workedExample, loadings: '.85\n.79\n1e400\n.85\n.55\n' },
  { name: 'loadings as one row', ...workedExample, loadings: '.85 .79 1.00 .85 .55\n' },
  { name: 'a loading above 1', ...workedExample, loadings: '.85\n.79\n1.0000000000000002\n.85\n.55\n' },
  { name: 'labels beyond UTF-8', ...workedExample,
    pattern: workedExample.pattern.split('\n').map((row, i) => (row ? `Vär\u00a0${i}\t${row}` : row)).join('\n') },
  { name: 'factor correlations', ...workedExample, loadings: undefined, phi: read(example, 'phi.txt') },
  { name: 'factor correlations, ML', ...workedExample, loadings: undefined, phi: read(fixtures, 'factor_correlations', 'harman_8.txt'),
    variables: '99', factors: '8', method: 'ml', pattern: largest().pattern.split('\n').map((row) => row.split('\t').slice(0, 8).join('\t')).join('\n') },
  { name: 'factor correlations that are none', ...workedExample, loadings: undefined, phi: '1 .5\n.5 1\n' },
];
// Every printed table of the fixtures that fits the calculator as a pattern, read or refused.
for (const file of fs.readdirSync(path.join(fixtures, 'printouts')).filter((name) => name.endsWith('.expected')).sort()) {
  const [rows, columns] = read(fixtures, 'printouts', file).split('\n')[0].split(' ').map(Number);
  if (rows >= 4 && rows <= 99 && columns >= 2 && columns <= 10)
    cases.push({ name: `printout ${file}`, variables: String(rows), factors: String(columns),
                 pattern: read(fixtures, 'printouts', file.replace('.expected', '.txt')),
                 loadings: Array.from({ length: columns }, (_, j) => (0.9 - 0.07 * j).toFixed(2)).join('\n') + '\n' });
}

function varnexCalc(testCase, ...options) {
  fs.writeFileSync(path.join(work, patternName), testCase.pattern);
  const second = testCase.phi === undefined ? ['--loadings', loadingsName] : ['--factor-correlations', phiName];
  fs.writeFileSync(path.join(work, testCase.phi === undefined ? loadingsName : phiName), testCase.phi ?? testCase.loadings);
  const method = testCase.method ? ['--method', testCase.method] : [];
  const run = spawnSync(calc, ['--variables', testCase.variables, '--factors', testCase.factors, '--pattern', patternName,
                               ...second, ...method, ...options], { cwd: work, encoding: 'utf8' });
  // Its messages and notes, without the program's name before each.
  const messages = run.stderr.split('\n').filter(Boolean).map((line) => line.replace(/^varnex-calc: /, ''));
  return { status: run.status, stdout: run.stdout, messages };
}

let failed = 0;
function expectEqual(testCase, what, actual, expected) {
  if (actual === expected)
    return;
  ++failed;
  console.log(`FAIL: ${testCase.name}: ${what}\n  page:        ${JSON.stringify(actual)?.slice(0, 400)}\n  varnex-calc: ${JSON.stringify(expected)?.slice(0, 400)}`);
}

// The field a varnex-calc message is about, by the option or file it names.
function calcField(run) {
  const message = run.messages.join('\n');
  for (const [field, pattern] of [['variables', /--variables/], ['factors', /--factors/], ['pattern', /pattern file/],
                                  ['loadings', /loadings file/], ['phi', /factor correlations file/]])
    if (pattern.test(message))
      return field;
  return '';
}

// Counts and empty fields: the page and varnex-calc accept the same and refuse the same, naming the
// same field; the page in the calculator's words.
const worked = { ...workedExample, phi: undefined };
const agreement = [
  { name: 'counts 15 and 5', ...worked, field: '' },
  { name: 'counts 015 and 05', ...worked, variables: '015', factors: '05', field: '' },
  { name: 'variables 3', ...worked, variables: '3', field: 'variables', message: 'Variables must range from 4-99' },
  { name: 'variables 100', ...worked, variables: '100', field: 'variables', message: 'Variables must range from 4-99' },
  { name: 'variables empty', ...worked, variables: '', field: 'variables', message: 'Variables must range from 4-99' },
  { name: 'variables 1a', ...worked, variables: '1a', field: 'variables',
    message: 'The count of variables must be a whole number in digits, not "1a".' },
  { name: 'variables " 15"', ...worked, variables: ' 15', field: 'variables',
    message: 'The count of variables must be a whole number in digits, not " 15".' },
  { name: 'variables 4.9', ...worked, variables: '4.9', field: 'variables',
    message: 'The count of variables must be a whole number in digits, not "4.9".' },
  { name: 'variables 3, factors 1', ...worked, variables: '3', factors: '1', field: 'variables',
    message: 'Variables must range from 4-99' },
  { name: 'factors 1', ...worked, factors: '1', field: 'factors', message: 'Factors must range from 2-10' },
  { name: 'factors 11', ...worked, factors: '11', field: 'factors', message: 'Factors must range from 2-10' },
  { name: 'factors empty', ...worked, factors: '', field: 'factors', message: 'Factors must range from 2-10' },
  { name: 'pattern empty', ...worked, pattern: '', field: 'pattern', message: 'No data in First-Order Pattern matrix field' },
  { name: 'loadings empty', ...worked, loadings: '', field: 'loadings', message: 'No data in Second-Order Loadings field' },
  { name: 'both matrices empty', ...worked, pattern: '', loadings: '', field: 'pattern',
    message: 'No data in First-Order Pattern matrix field' },
  { name: 'factor correlations empty', ...worked, loadings: undefined, phi: '', field: 'phi',
    message: 'No data in Factor Correlations field' },
];

// The analysis of a correlation matrix ("Extract and rotate"), with the page's choices, against
// varnex-calc --correlations with the same options: the rotated pattern and Phi as --pattern-out
// and --phi-out write them. WebAssembly sums in another order than x86's vector units, so the
// search stops at the same optimum within its tolerance: the numbers agree to 1e-9, not to the digit.
const analysisDefaults = { observations: '', extraction: 'minres', rotation: 'oblimin', gamma: 0, epsilon: 0.01,
                           'promax-power': 4, 'promax-target': 'raw', starts: 100, seed: '1', kaiser: true,
                           'analysis-method': 'minres' };
const analyses = [
  { name: 'Thurstone, defaults', file: 'thurstone.txt', factors: '3', options: [] },
  { name: 'Thurstone lower triangle, principal axes, promax 3 normalized', file: 'thurstone_lower.txt', factors: '3',
    set: { extraction: 'paf', rotation: 'promax', 'promax-power': 3, 'promax-target': 'normalized' },
    options: ['--extraction', 'paf', '--rotation', 'promax', '--promax-power', '3', '--promax-target', 'normalized'] },
  { name: 'Holzinger, maximum likelihood, quartimin, N', file: 'holzinger.txt', factors: '4',
    set: { observations: '355', extraction: 'ml', rotation: 'quartimin' },
    options: ['--observations', '355', '--extraction', 'ml', '--rotation', 'quartimin'] },
  { name: 'Bechtoldt, geomin .001 without Kaiser, 20 starts, seed 7', file: 'bechtoldt1.txt', factors: '5',
    set: { rotation: 'geomin', epsilon: 0.001, kaiser: false, starts: 20, seed: '7' },
    options: ['--rotation', 'geomin', '--geomin-epsilon', '0.001', '--no-kaiser', '--starts', '20', '--seed', '7'] },
  { name: 'Harman, varimax', file: 'harman74.txt', factors: '4', set: { rotation: 'varimax' },
    options: ['--rotation', 'varimax'] },
  { name: 'Thurstone, oblimin gamma -1, second order by ml', file: 'thurstone.txt', factors: '3',
    set: { gamma: -1, 'analysis-method': 'ml' }, options: ['--gamma', '-1', '--method', 'ml'] },
];
// Refused as varnex-calc refuses them, in the field that holds the input.
const analysisRefusals = [
  { name: 'as many factors as variables', factors: '9', field: 'analysis-factors', calc: ['--factors', '9'] },
  { name: 'one factor', factors: '1', field: 'analysis-factors', message: 'The count of first-order factors must range from 2 to 10.' },
  { name: 'observations in words', factors: '3', set: { observations: 'many' }, field: 'observations',
    message: 'The number of observations must be a whole number in digits, not "many".' },
  { name: 'fewer observations than variables', factors: '3', set: { observations: '5' }, field: 'observations',
    message: 'The number of observations must range from 10 (more than the 9 variables) to 1000000000.' },
  { name: 'not symmetric', factors: '3', correlations: (text) => text.replace('0.828', '0.728'), field: 'correlations',
    calc: ['--factors', '3'] },
];

// Settings outside their controls' ranges, refused by the engine in the field that holds them.
analysisRefusals.push(
  { name: 'gamma above 1', factors: '3', set: { gamma: 5 }, field: 'gamma', message: 'Gamma must be a number from -100 to 1.' },
  { name: 'epsilon 0', factors: '3', set: { rotation: 'geomin', epsilon: 0 }, field: 'epsilon',
    message: 'Epsilon must be a number from 0.000001 to 1.' },
  { name: 'power 11', factors: '3', set: { rotation: 'promax', 'promax-power': 11 }, field: 'promax-power',
    message: 'Power must be a number from 1 to 10.' },
  { name: 'too many starts', factors: '3', set: { starts: 1e9 }, field: 'starts',
    message: 'Random starts must be a whole number from 0 to 100000.' },
  { name: 'no number of starts', factors: '3', set: { starts: NaN }, field: 'starts',
    message: 'Random starts must be a whole number from 0 to 100000.' },
  { name: 'a seed beyond 64 bits', factors: '3', set: { seed: '18446744073709551616' }, field: 'seed',
    message: 'Seed must be a whole number from 0 to 18446744073709551615.' },
  // A name that is no method is refused, as varnex-calc refuses it, never taken for the default.
  { name: 'an unknown rotation', factors: '3', set: { rotation: 'oblique' }, field: 'rotation',
    message: 'Rotation must be oblimin, quartimin, geomin, promax, varimax or none.' },
  { name: 'an unknown extraction', factors: '3', set: { extraction: 'pca' }, field: 'extraction',
    message: 'Extraction must be minres, ml or paf.' },
  { name: 'an unknown target', factors: '3', set: { rotation: 'promax', 'promax-target': 'oblique' },
    field: 'promax-target', message: 'Target must be raw or normalized.' });
// The largest seed, beyond what a page's number holds exactly, is the one varnex-calc takes.
analyses.push({ name: 'Thurstone, the largest seed', file: 'thurstone.txt', factors: '3',
                set: { starts: 3, seed: '18446744073709551615' },
                options: ['--starts', '3', '--seed', '18446744073709551615'] });

// "Check against the paper" against varnex-calc --audit with the same starts (the audit's own where
// the page sends none): the ranking's first rows, their settings and counts to the letter, their
// differences to 1e-9, and the verdict.
const audits = [
  { name: 'Harman, published promax with a cell altered, and Phi', file: 'harman74.txt', factors: '4',
    pattern: 'harman74.4.pa-promax.d2.altered.pattern.txt', phi: 'harman74.4.pa-promax.d2.phi.txt' },
  { name: 'Harman, published oblimin to three decimals, reproduced, 10 starts', file: 'harman74.txt', factors: '4',
    pattern: 'harman74.4.minres-oblimin.d3.pattern.txt', phi: 'harman74.4.minres-oblimin.d3.phi.txt',
    set: { starts: 10 }, options: ['--starts', '10'] },
  { name: 'Holzinger, published promax without Phi', file: 'holzinger.txt', factors: '4',
    pattern: 'holzinger.4.ml-promax.d3.pattern.txt' },
];
const auditRefusals = [
  { name: 'published pattern a row short', pattern: (text) => text.trim().split('\n').slice(0, -1).join('\n'),
    field: 'audit-pattern' },
  { name: 'published pattern empty', pattern: () => '', field: 'audit-pattern',
    message: "Published pattern: The published pattern's text is empty." },
  { name: 'published factor correlations not square', phi: '1\n.5 1\n', field: 'audit-phi' },
  { name: 'redrawings -1', set: { redrawings: -1 }, field: 'redrawings',
    message: 'Redrawings must be a whole number from 0 to 100000.' },
];

function checkAudits(engine) {
  const correlationsFolder = path.join(fixtures, 'correlations');
  const published = path.join(correlationsFolder, 'audit');
  const auditDefaults = { ...analysisDefaults, redrawings: 0 };
  delete auditDefaults.starts;
  const runCalc = (correlations, pattern, phi, options) => {
    fs.writeFileSync(path.join(work, 'Correlation matrix'), correlations);
    fs.writeFileSync(path.join(work, 'Published pattern'), pattern);
    fs.writeFileSync(path.join(work, 'Published factor correlations'), phi);
    return spawnSync(calc, ['--correlations', 'Correlation matrix', '--factors', '4', '--audit', 'Published pattern',
                            ...(phi ? ['--audit-phi', 'Published factor correlations'] : []), '--perturb', '0',
                            ...options], { cwd: work, encoding: 'utf8' });
  };
  for (const testCase of audits) {
    const correlations = read(correlationsFolder, testCase.file);
    const pattern = read(published, testCase.pattern);
    const phi = testCase.phi ? read(published, testCase.phi) : '';
    const result = engine.audit({ ...auditDefaults, ...testCase.set, correlations, 'analysis-factors': testCase.factors,
                                  'audit-pattern': pattern, 'audit-phi': phi });
    const run = runCalc(correlations, pattern, phi, testCase.options ?? []);
    expectEqual(testCase, 'accepted', result.ok, run.status === 0);
    if (!result.ok)
      continue;
    const lines = run.stdout.trim().split('\n');
    // Conventions that reach the same minimum (minres and principal axes often do) tie to the last
    // digits, where WebAssembly and x86 round apart: the first rows are compared as a set, up to a
    // row that stands apart from the next.
    const calcRows = lines.slice(1, -1).map((line) => line.split('\t'));
    let first = 3;
    while (first < calcRows.length && Math.abs(Number(calcRows[first - 1][4]) - Number(calcRows[first][4])) <= 1e-9)
      ++first;
    // The verdict names the best, where one convention is.
    if (Math.abs(Number(calcRows[0][4]) - Number(calcRows[1][4])) > 1e-9)
      expectEqual(testCase, 'the verdict', result.verdict, lines.at(-1));
    const words = (row) => [0, 1, 2, 3, 6].map((j) => row[j]).join('\t');
    const pageRows = result.ranking.rows.slice(0, first).map((cells, r) => ({
      words: words(cells.map((cell) => cell.shown)), differences: [Number(cells[4].full), Number(cells[5].full)],
      reproduces: result.reproduces[r] }));
    const expectedRows = calcRows.slice(0, first).map((row) => ({
      words: words(row), differences: [Number(row[4]), Number(row[5])], reproduces: row[6] === '0' }));
    const byWords = (a, b) => a.words.localeCompare(b.words);
    pageRows.sort(byWords);
    expectedRows.sort(byWords);
    expectEqual(testCase, `the first ${first} conventions`, pageRows.map((row) => row.words).join('\n'),
                expectedRows.map((row) => row.words).join('\n'));
    pageRows.forEach((row, r) => {
      const expected = expectedRows[r];
      expectEqual(testCase, `${row.words}: the differences (to 1e-9)`,
                  row.differences.every((value, j) => Math.abs(value - expected?.differences[j]) <= 1e-9), true);
      expectEqual(testCase, `${row.words}: marked as reproducing`, row.reproduces, expected?.reproduces);
    });
  }
  const harman = audits[0];
  for (const testCase of auditRefusals) {
    const correlations = read(correlationsFolder, harman.file);
    const pattern = read(published, harman.pattern);
    const fields = { ...auditDefaults, ...testCase.set, correlations, 'analysis-factors': harman.factors,
                     'audit-pattern': testCase.pattern ? testCase.pattern(pattern) : pattern, 'audit-phi': testCase.phi ?? '' };
    const result = engine.audit(fields);
    expectEqual(testCase, 'refused', result.ok, false);
    expectEqual(testCase, 'the field at fault', result.field, testCase.field);
    const expected = testCase.message
      ?? runCalc(correlations, fields['audit-pattern'], fields['audit-phi'], []).stderr.trim().replace(/^varnex-calc: /, '');
    expectEqual(testCase, 'the message', result.message, expected);
  }
  return audits.length + auditRefusals.length;
}

function matrixNumbers(text) {
  return text.split('\n').filter(Boolean).map((line) => line.split('\t').map(Number));
}

function agreeNumbers(got, expected) {
  return got.length === expected.length && got.every((row, i) => row.length === expected[i].length
    && row.every((value, j) => Math.abs(value - expected[i][j]) <= 1e-9));
}

function checkAnalyses(engine) {
  const correlationsFolder = path.join(fixtures, 'correlations');
  for (const testCase of analyses) {
    const correlations = read(correlationsFolder, testCase.file);
    const result = engine.analyse({ ...analysisDefaults, ...testCase.set, correlations, 'analysis-factors': testCase.factors });
    fs.writeFileSync(path.join(work, 'Correlation matrix'), correlations);
    const run = spawnSync(calc, ['--correlations', 'Correlation matrix', '--factors', testCase.factors, ...testCase.options,
                                 '--pattern-out', 'P', '--phi-out', 'Q'], { cwd: work, encoding: 'utf8' });
    expectEqual(testCase, 'accepted', result.ok, run.status === 0);
    if (!result.ok)
      continue;
    for (const [what, page, file] of [['pattern', result.patternRows, 'P'], ['Phi', result.phiRows, 'Q']]) {
      const expected = matrixNumbers(read(work, file));
      const got = matrixNumbers(page);
      expectEqual(testCase, `the ${what} (to 1e-9)`, agreeNumbers(got, expected) ? 'agrees' : JSON.stringify(got),
                  agreeNumbers(got, expected) ? 'agrees' : JSON.stringify(expected));
    }
    // After an orthogonal rotation there is no second-order factor, and nothing to take over.
    expectEqual(testCase, 'a second order', result.use !== undefined, testCase.set?.rotation !== 'varimax');
  }
  const thurstone = read(correlationsFolder, 'thurstone.txt');
  for (const testCase of analysisRefusals) {
    const correlations = testCase.correlations ? testCase.correlations(thurstone) : thurstone;
    const result = engine.analyse({ ...analysisDefaults, ...testCase.set, correlations, 'analysis-factors': testCase.factors });
    expectEqual(testCase, 'refused', result.ok, false);
    expectEqual(testCase, 'the field at fault', result.field, testCase.field);
    let expected = testCase.message;
    if (testCase.calc) {
      fs.writeFileSync(path.join(work, 'Correlation matrix'), correlations);
      const run = spawnSync(calc, ['--correlations', 'Correlation matrix', ...testCase.calc], { cwd: work, encoding: 'utf8' });
      expected = run.stderr.trim().replace(/^varnex-calc: /, '');
    }
    expectEqual(testCase, 'the message', result.message, expected);
  }
  return analyses.length + analysisRefusals.length;
}

// The page's engine on a case as the page hands it over: the loadings estimated first where the
// case gives factor correlations, then the calculation told where they came from.
function pageCalculate(engine, testCase) {
  const texts = { variables: testCase.variables, factors: testCase.factors, pattern: testCase.pattern,
                  loadings: testCase.loadings };
  if (testCase.phi === undefined)
    return { result: engine.calculate(texts, null, null, null) };
  const from = { factors: testCase.factors, phi: testCase.phi, method: testCase.method ?? 'minres' };
  const estimate = engine.estimateLoadings(from);
  if (!estimate.ok)
    return { estimate };
  return { result: engine.calculate({ ...texts, loadings: estimate.loadings }, from, null, null) };
}

function check(engine) {
  for (const testCase of cases) {
    const { estimate, result } = pageCalculate(engine, testCase);
    if (estimate) {
      expectEqual(testCase, 'the estimate refused', estimate.message, varnexCalc(testCase).messages.join('\n'));
      continue;
    }
    const influence = varnexCalc(testCase);
    if (!result.ok) {
      expectEqual(testCase, 'the message', result.message, influence.messages.at(-1));
      expectEqual(testCase, 'a failure', influence.status, 2);
      continue;
    }
    expectEqual(testCase, 'the influences', result.influence, influence.stdout);
    const csv = varnexCalc(testCase, '--schmid-leiman', '--csv');
    if (!result.solution) {
      expectEqual(testCase, 'why there is no solution', result.noSolutionMessage, csv.messages.join('\n'));
      continue;
    }
    expectEqual(testCase, 'the Schmid-Leiman table', result.solution.csv, csv.stdout);
    if (testCase.phi === undefined)
      expectEqual(testCase, 'the report', result.solution.report, varnexCalc(testCase, '--report', '-').stdout);
  }
  for (const testCase of agreement) {
    const { estimate, result } = pageCalculate(engine, testCase);
    const page = estimate ?? result;
    const calc = varnexCalc(testCase);
    expectEqual(testCase, 'accepted', page.ok, calc.status === 0);
    expectEqual(testCase, 'the field at fault', page.ok ? '' : page.field, testCase.field);
    expectEqual(testCase, "varnex-calc's field at fault", calcField(calc), testCase.field);
    if (testCase.message)
      expectEqual(testCase, 'the message', page.message, testCase.message);
  }
  const analysed = checkAnalyses(engine) + checkAudits(engine);
  console.log(`${cases.length + agreement.length + analysed - failed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

// The module with its WebAssembly read beside it (Node's fetch takes no file path); a failure shows
// its own stack, not the module's text around it.
require(modulePath)({ wasmBinary: fs.readFileSync(modulePath.replace(/\.js$/, '.wasm')) }).then(check).catch((error) => {
  console.log(`FAIL: ${error.stack}`);
  return 1;
}).then((status) => {
  fs.rmSync(work, { recursive: true });
  process.exit(status);
});
