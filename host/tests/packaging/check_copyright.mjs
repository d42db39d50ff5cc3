// Usage: node check_copyright.mjs REPO_DIR COPYRIGHT_FILE SCRATCH_DIR
//
// Holds the package's copyright file (Debian's machine-readable format) to
// what the front-end build really compiles into the program. The front end
// is built afresh with source maps into SCRATCH_DIR, and every third-party
// piece of that export must be accounted for:
//   - each npm package whose modules the scripts contain (from the maps),
//   - each package whose licence notice a script or style sheet keeps,
//   - each font file, traced by its bytes to the npm package it comes from.
// For each, the copyright file's paragraph for its files must name the
// package's licence, only holders that the package's own notice names, and
// a licence text that is the package's own.
import { createHash } from "node:crypto";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { build } from "vite";

const [repo, copyrightFile, scratch] = process.argv.slice(2).map((p) => resolve(p));
if (!repo || !copyrightFile || !scratch) {
  console.error("usage: check_copyright.mjs REPO_DIR COPYRIGHT_FILE SCRATCH_DIR");
  process.exit(2);
}

// The names Debian's format gives the licences that npm packages declare.
const dep5License = { MIT: "Expat", "OFL-1.1": "OFL-1.1" };

// ---- The copyright file -------------------------------------------------

/** Paragraphs as field maps; a field's continuation lines keep their text. */
function parseDep5(text) {
  return text
    .split(/\n\s*\n/)
    .filter((block) => block.trim())
    .map((block) => {
      const fields = {};
      let current;
      for (const line of block.split("\n").filter((l) => l.length > 0)) {
        if (/^\s/.test(line) && current) fields[current].push(line.trim() === "." ? "" : line.trim());
        else {
          const match = /^([^:\s]+):\s*(.*)$/.exec(line);
          if (!match) throw new Error(`${copyrightFile}: not a field: ${line}`);
          current = match[1].toLowerCase();
          fields[current] = [match[2]];
        }
      }
      return fields;
    });
}

const paragraphs = parseDep5(readFileSync(copyrightFile, "utf8"));
const filesParagraphs = paragraphs
  .filter((p) => p.files)
  .map((p) => ({
    patterns: p.files.join(" ").split(/\s+/).filter(Boolean),
    holders: p.copyright.filter(Boolean).map((h) => h.trim()),
    license: p.license[0].trim(),
  }));
const licenseTexts = new Map(
  paragraphs.filter((p) => p.license && !p.files).map((p) => [p.license[0].trim(), p.license.slice(1).join("\n")]),
);

function globToRegExp(pattern) {
  const escaped = pattern.replace(/[.+^${}()|[\]\\]/g, "\\$&").replace(/\*/g, ".*").replace(/\?/g, ".");
  return new RegExp(`^${escaped}$`);
}

/** The paragraph that governs a source path: the last one whose patterns match it. */
function paragraphFor(path) {
  return filesParagraphs.findLast((p) => p.patterns.some((pattern) => globToRegExp(pattern).test(path)));
}

// ---- The front end as the program bundles it ----------------------------

const exportDir = join(scratch, "out");
await build({
  configFile: join(repo, "vite.config.ts"),
  logLevel: "warn",
  build: { outDir: exportDir, emptyOutDir: true, sourcemap: true },
});

function filesUnder(dir) {
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name));
}
const exported = filesUnder(exportDir);
const shipped = exported.filter((file) => !file.endsWith(".map"));

// ---- Checks ---------------------------------------------------------------

let failures = 0;
function fail(message) {
  console.log(`FAIL ${message}`);
  failures++;
}
const squash = (text) => text.replace(/\s+/g, " ").trim();

/** The package's declared licence, holders and licence text against the paragraph for `path`. */
function checkPackage(pkgDir, path, what) {
  const before = failures;
  const name = relative(join(repo, "node_modules"), pkgDir);
  const paragraph = paragraphFor(path);
  // The catch-all paragraph is the project's own files.
  if (!paragraph || paragraph.patterns.join(" ") === "*") {
    return fail(`${what}: ${path} (npm package ${name}) has no paragraph of its own`);
  }
  const declared = JSON.parse(readFileSync(join(pkgDir, "package.json"), "utf8")).license;
  const expected = dep5License[declared];
  if (!expected) return fail(`${what}: ${name} declares the licence ${declared}, which this check cannot name`);
  if (paragraph.license !== expected) {
    fail(`${what}: ${path} is under ${paragraph.license} in the copyright file, ${name} says ${declared}`);
  }
  const licenseFile = readdirSync(pkgDir).find((f) => /^(LICEN[CS]E|COPYING)(\.(md|txt))?$/i.test(f));
  if (!licenseFile) return fail(`${what}: ${name} ships no licence file`);
  const notice = squash(readFileSync(join(pkgDir, licenseFile), "utf8"));
  for (const holder of paragraph.holders) {
    if (!notice.includes(squash(holder))) fail(`${what}: ${name}'s ${licenseFile} does not name the holder "${holder}"`);
  }
  const text = licenseTexts.get(paragraph.license);
  if (!text?.trim()) fail(`${what}: the copyright file has no text for ${paragraph.license}`);
  else if (!notice.includes(squash(text))) {
    fail(`${what}: the copyright file's ${paragraph.license} text is not the one in ${name}'s ${licenseFile}`);
  }
  if (failures === before) console.log(`ok ${what}: ${name} (${paragraph.license})`);
}

function packageDirOf(modulePath) {
  const match = /node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(modulePath);
  return match && join(repo, "node_modules", match[1]);
}

// npm packages whose modules the scripts are built from.
const modulePackages = new Set();
for (const map of exported.filter((file) => file.endsWith(".js.map"))) {
  for (const source of JSON.parse(readFileSync(map, "utf8")).sources) {
    const pkgDir = packageDirOf(resolve(join(map, ".."), source));
    if (pkgDir) modulePackages.add(pkgDir);
  }
}
if (modulePackages.size === 0) fail("the scripts' source maps name no npm package: the check sees nothing");
for (const pkgDir of modulePackages) {
  checkPackage(pkgDir, `${relative(repo, pkgDir)}/package.json`, "script modules");
}

// Licence notices the scripts and style sheet keep (/*! ... */, @license).
for (const file of shipped.filter((f) => /\.(js|css|html)$/.test(f))) {
  const text = readFileSync(file, "utf8");
  for (const match of text.matchAll(/\/\*!\s*([\s\S]*?)\*\/|@license\s+(\S+)/g)) {
    const body = match[1] ?? match[2];
    const word = body.split(/[\s|]/)[0].toLowerCase();
    const pkgDir = join(repo, "node_modules", word);
    if (!word || !existsSync(join(pkgDir, "package.json"))) {
      fail(`${relative(exportDir, file)} keeps a licence notice of no npm package: ${squash(body)}`);
    } else {
      checkPackage(pkgDir, `node_modules/${word}/package.json`, `notice in ${relative(exportDir, file)}`);
    }
  }
}

// Fonts: each traced to the npm package whose file it is.
const digest = (file) => createHash("sha256").update(readFileSync(file)).digest("hex");
const fontSuffix = /\.(woff2?|ttf|otf)$/;
const byDigest = (files) => new Map(files.map((file) => [digest(file), file]));
const fontPackages = byDigest(
  ["@fontsource", "@fontsource-variable"]
    .map((scope) => join(repo, "node_modules", scope))
    .filter((dir) => existsSync(dir))
    .flatMap((dir) => filesUnder(dir))
    .filter((f) => fontSuffix.test(f)),
);
const fonts = shipped.filter((f) => fontSuffix.test(f));
if (fonts.length === 0) fail("the export holds no font: the check sees nothing");
for (const font of fonts) {
  const what = `font ${relative(exportDir, font)}`;
  const original = fontPackages.get(digest(font));
  if (!original) fail(`${what} comes from no @fontsource package`);
  else checkPackage(packageDirOf(relative(repo, original)), relative(repo, original), what);
}

console.log(failures ? `${failures} problem(s) in ${copyrightFile}` : `${copyrightFile} accounts for the export`);
process.exit(failures ? 1 : 0);
