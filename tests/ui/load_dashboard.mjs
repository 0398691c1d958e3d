// Compiles ui/dashboard.slint with the Slint compiler; any diagnostic fails.
import * as path from "node:path";
import { fileURLToPath } from "node:url";
import * as slint from "slint-ui";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const file = process.argv[2] ?? path.join(root, "ui", "dashboard.slint");

// The compiler reports warnings through console.warn: each one is a diagnostic too.
const warnings = [];
console.warn = (...args) => warnings.push(args.join(" "));
try {
    const ui = slint.loadFile(file);
    if (warnings.length > 0) {
        console.error(`${file}: ${warnings.length} diagnostic(s)`);
        for (const w of warnings) console.error(`  ${w}`);
        process.exit(1);
    }
    if (typeof ui.Dashboard !== "function") {
        console.error(`${file}: no Dashboard component exported`);
        process.exit(1);
    }
    console.log(`${file}: compiled without diagnostics`);
} catch (error) {
    console.error(`${file}: ${error.message}`);
    for (const d of error.diagnostics ?? []) console.error(`  ${d.fileName}:${d.lineNumber}:${d.columnNumber}: ${d.message}`);
    process.exit(1);
}
