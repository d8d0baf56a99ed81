"use strict";
// The publishing pages in headless chromium: sign in, publish a hot bite with a click on the base
// map and a hostile note, see a field's error, sign out. Screenshots go to the folder given.
// Then the app's headless runner loads the region from that service and opens the new marker's card.
// node browser.js FISHCHART_SERVICE FISHCHART_DEMO_DATA SHOT_DIR [FISHCHART SCENARIO]
const { chromium } = require("playwright-core");
const { spawn, execFileSync } = require("child_process");
const assert = require("assert");
const fs = require("fs");
const os = require("os");
const path = require("path");

const [service, demo, shots, app, scenario] = process.argv.slice(2);
const HOSTILE = '<a href="javascript:alert(3)">tap</a> <b>Opah</b> on the edge. <script>alert(1)</script> ' +
  '<img src=x onerror=alert(2)>';

function onPath(name) {
  for (const dir of (process.env.PATH || "").split(":")) {
    const p = path.join(dir, name);
    if (fs.existsSync(p)) return p;
  }
  throw new Error(name + " is not on PATH (scripts/setup.sh installs it)");
}

function firstLine(stream) {
  return new Promise((resolve, reject) => {
    let buf = "";
    stream.on("data", (d) => {
      buf += d;
      const nl = buf.indexOf("\n");
      if (nl >= 0) resolve(buf.slice(0, nl).trim());
    });
    stream.on("end", () => reject(new Error("the service printed no address")));
  });
}

async function main() {
  fs.mkdirSync(shots, { recursive: true });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "admin-browser-"));
  const data = path.join(work, "data");
  const today = new Date().toISOString().slice(0, 10);
  execFileSync(demo, [data, "--date", today], { stdio: ["ignore", "ignore", "inherit"] });
  execFileSync(service, ["--data", data, "adduser", "skipper"], { input: "Op-Secret-1\n", stdio: ["pipe", "ignore", "ignore"] });
  fs.writeFileSync(path.join(data, "operators.txt"), "skipper\n");
  const server = spawn(service, ["--data", data, "--listen", "127.0.0.1:0"], { stdio: ["ignore", "pipe", "ignore"] });
  let context;
  try {
    const site = await firstLine(server.stdout);
    const origin = new URL(site).origin;
    context = await chromium.launchPersistentContext(path.join(work, "profile"), {
      executablePath: onPath("chromium"),
      headless: true,
      args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync"],
      viewport: { width: 1180, height: 860 },
    });
    const page = context.pages()[0] || (await context.newPage());
    let dialogs = 0;
    const errors = [];
    page.on("dialog", (d) => { dialogs++; d.dismiss(); });
    page.on("pageerror", (e) => errors.push(String(e)));

    // Signed out, the pages lead to the sign-in form.
    await page.goto(origin + "/admin/");
    assert.strictEqual(new URL(page.url()).pathname, "/admin/signin");
    await page.fill("input[name=user]", "skipper");
    await page.fill("input[name=pass]", "wrong");
    await Promise.all([page.waitForLoadState(), page.click("button[type=submit]")]);
    assert.strictEqual(await page.textContent("p.error"), "Invalid username or password.");
    await page.fill("input[name=pass]", "Op-Secret-1");
    await page.screenshot({ path: path.join(shots, "admin-signin.png") });
    await Promise.all([page.waitForURL(origin + "/admin/"), page.click("button[type=submit]")]);
    const cookie = (await context.cookies(origin + "/admin/")).find((c) => c.name === "fcadmin");
    assert.ok(cookie && cookie.httpOnly && cookie.sameSite === "Strict", JSON.stringify(cookie));

    await Promise.all([page.waitForURL(/\/admin\/region\?id=1$/), page.click("text=Southern California Bight")]);
    await page.waitForFunction(() => {
      const img = document.getElementById("basemap");
      return img && img.complete && img.naturalWidth > 0;
    });
    // A click at 50 % across and 60 % down: 34.0 - 0.6 * 1.5 = 33.1 N, -119.333 + 0.5 * 2.333 = -118.167.
    const box = await page.locator("#basemap").boundingBox();
    await page.mouse.click(box.x + box.width * 0.5, box.y + box.height * 0.6);
    const deg = async (p) => Number(await page.inputValue(`[name=${p}_deg]`)) + Number(await page.inputValue(`[name=${p}_min]`)) / 60;
    assert.ok(Math.abs((await deg("lat")) - 33.1) < 0.01, "latitude " + (await deg("lat")));
    assert.ok(Math.abs((await deg("lon")) - 118.1667) < 0.01, "longitude " + (await deg("lon")));
    assert.strictEqual(await page.inputValue("[name=lat_hemi]"), "N");
    assert.strictEqual(await page.inputValue("[name=lon_hemi]"), "W");
    assert.ok(await page.locator("#pin").isVisible());
    await page.fill("[name=species]", "Opah");
    await page.fill("[name=category]", "Offshore");
    await page.fill("[name=note]", HOSTILE);
    await page.screenshot({ path: path.join(shots, "admin-hotbite-form.png") });
    await Promise.all([page.waitForURL(/done=added/), page.click("text=Publish hot bite")]);
    assert.strictEqual(await page.textContent("p.notice"), "Hot bite published.");

    // The note shows as typed: nothing of it became markup, nothing ran.
    const row = page.locator("tbody tr", { hasText: "Opah" });
    assert.strictEqual(await row.count(), 1);
    assert.strictEqual(await row.locator("td.note").textContent(), HOSTILE);
    assert.strictEqual(await row.locator("td.note *").count(), 0);
    await row.scrollIntoViewIfNeeded();
    await page.screenshot({ path: path.join(shots, "admin-hotbite-list.png") });

    // What the app gets: the bite, its note reduced to safe rich text.
    const doc = await (await fetch(site + "service/mapdata_service.php?regionid=1")).text();
    assert.ok(doc.includes('species="Opah"'), "the map data holds the new hot bite");
    assert.ok(doc.includes("&amp;lt;script&amp;gt;alert(1)"), "the script tag reaches the app as text");
    assert.ok(!/&lt;(script|img)/.test(doc), "no script or img element reaches the app");

    // The buoys of the region, from the hot bites' page.
    await Promise.all([page.waitForURL(/\/admin\/buoys\?id=1$/), page.click(".crumbs >> text=Buoys")]);
    assert.ok((await page.locator("tbody tr").count()) > 0, "the demo's buoys are listed");
    await page.click("tbody tr >> nth=0 >> text=Edit");
    assert.ok((await page.inputValue("[name=name]")).length > 0);
    await page.screenshot({ path: path.join(shots, "admin-buoys.png") });

    // A field that is wrong: the message beside it, nothing written.
    await page.goto(origin + "/admin/region?id=1");
    await page.fill("[name=species]", "");
    await page.fill("[name=category]", "Offshore");
    await page.fill("[name=lat_deg]", "36");
    await page.fill("[name=lat_min]", "0");
    await page.fill("[name=lon_deg]", "118");
    await page.fill("[name=lon_min]", "0");
    await page.fill("[name=note]", "Out of bounds");
    await Promise.all([page.waitForLoadState(), page.click("text=Publish hot bite")]);
    assert.strictEqual(await page.locator(".field-error").count(), 2);
    await page.locator("#form").screenshot({ path: path.join(shots, "admin-hotbite-errors.png") });

    // The users: the operator and the demo's plain user.
    await page.goto(origin + "/admin/users");
    const users = await page.locator("tbody tr td:first-child").allTextContents();
    assert.deepStrictEqual(users.sort(), ["demo", "skipper"]);
    await page.screenshot({ path: path.join(shots, "admin-users.png") });

    await Promise.all([page.waitForURL(/\/admin\/signin$/), page.click("text=Sign out")]);
    await page.goto(origin + "/admin/region?id=1");
    assert.strictEqual(new URL(page.url()).pathname, "/admin/signin");
    await page.waitForTimeout(0);
    assert.strictEqual(dialogs, 0, "a dialog opened");
    assert.deepStrictEqual(errors, []);
    await context.close();
    context = undefined;

    if (app) {
      execFileSync(app, ["--headless", "--scenario", scenario, "--site-url", site, "--store", path.join(work, "store")], {
        cwd: shots,
        env: { ...process.env, QT_QPA_PLATFORM: "offscreen" },
        stdio: ["ignore", "inherit", "inherit"],
      });
    }
    console.log("admin pages: all checks passed; screenshots in " + shots);
  } finally {
    if (context) await context.close();
    server.kill("SIGTERM");
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
