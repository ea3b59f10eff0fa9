// The Khronos validator's report on one binary glTF file, as JSON on
// standard output (the report's "issues": the counts of errors, warnings,
// infos and hints, and the messages).  The validator is the one npm
// installed beside examples/gltf/view.html.
//
//   node validate.js PAGE_DIR FILE.glb
"use strict";
const fs = require("fs");
const path = require("path");

const [dir, file] = process.argv.slice(2);
if (!dir || !file) {
  console.error("usage: node validate.js PAGE_DIR FILE.glb");
  process.exit(2);
}
let validator;
try {
  validator = require(path.join(path.resolve(dir), "node_modules", "gltf-validator"));
} catch (error) {
  console.error("validate.js: gltf-validator is not installed in " + dir + ": run npm ci there");
  process.exit(2);
}
validator.validateBytes(new Uint8Array(fs.readFileSync(file)), { format: "glb", maxIssues: 0 })
  .then(report => process.stdout.write(JSON.stringify(report.issues) + "\n"))
  .catch(error => {
    console.error("validate.js: the validator failed on " + file + ": " + error);
    process.exit(1);
  });
