// Serves ui/dist with the fake bridge added to the page, for a headless-browser look:
//   node preview/serve.mjs [port]   then open http://127.0.0.1:<port>/?scene=dashboard|dialog|popover
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const dist = join(here, "..", "dist");
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".woff2": "font/woff2" };
const port = Number(process.argv[2] ?? 4321);

createServer(async (request, response) => {
  const path = new URL(request.url ?? "/", "http://localhost").pathname;
  try {
    if (path === "/fake-bridge.js") {
      response.writeHead(200, { "content-type": types[".js"] });
      response.end(await readFile(join(here, "fake-bridge.js")));
      return;
    }
    const file = path === "/" ? "index.html" : normalize(path).replace(/^[/\\]+/, "");
    if (file.startsWith("..")) throw new Error("outside");
    let body = await readFile(join(dist, file));
    if (file === "index.html") {
      body = Buffer.from(body.toString().replace("<head>", '<head>\n    <script src="/fake-bridge.js"></script>'));
    }
    response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
}).listen(port, "127.0.0.1");
