"use strict";
// The publishing pages in headless chromium: sign in, publish a hot bite with a click on the base
// map and a hostile note, see a field's error, publish a written report with a picture, sign out.
// Screenshots go to the folder given. Then the app's headless runner loads the region from that
// service, opens the new marker's card and shows the new report with its picture.
// node browser.js FISHCHART_SERVICE FISHCHART_DEMO_DATA SHOT_DIR [FISHCHART SCENARIO]
const { chromium } = require("playwright-core");
const { spawn, execFileSync } = require("child_process");
const assert = require("assert");
const fs = require("fs");
const os = require("os");
const path = require("path");

const [service, demo, shots, app, scenario] = process.argv.slice(2);
const REPORT_TITLE = "Yellowfin on the ridge";
const REPORT_TEXT = "<p><b>Yellowfin</b> on the ridge at first light. <script>alert(4)</script></p>[image]" +
  "<p>Cedar plugs along the edge, water 68 F.</p>";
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

    // Written reports: the demo's three fill the app's tabs, so the third makes room for a new one
    // with a picture drawn here and saved as a camera would (JPEG).
    await Promise.all([page.waitForURL(/\/admin\/reports\?id=1$/), page.click(".crumbs >> text=Reports")]);
    assert.strictEqual(await page.locator("tbody tr").count(), 3);
    await Promise.all([page.waitForURL(/done=deleted/), page.locator("tbody tr >> nth=2 >> text=Delete").click()]);
    const photo = Buffer.from((await page.evaluate(() => {
      const c = document.createElement("canvas");
      c.width = 480; c.height = 270;
      const g = c.getContext("2d");
      const sky = g.createLinearGradient(0, 0, 0, 120);
      sky.addColorStop(0, "#f6b26b"); sky.addColorStop(1, "#ffe6b3");
      g.fillStyle = sky; g.fillRect(0, 0, 480, 120);
      const sea = g.createLinearGradient(0, 120, 0, 270);
      sea.addColorStop(0, "#1f6f9f"); sea.addColorStop(1, "#0b2f4a");
      g.fillStyle = sea; g.fillRect(0, 120, 480, 150);
      g.fillStyle = "#f4d03f"; g.beginPath(); g.ellipse(240, 190, 110, 34, 0, 0, 2 * Math.PI); g.fill();
      g.beginPath(); g.moveTo(340, 190); g.lineTo(400, 150); g.lineTo(400, 230); g.closePath(); g.fill();
      g.fillStyle = "#0b2f4a"; g.beginPath(); g.arc(165, 182, 7, 0, 2 * Math.PI); g.fill();
      g.fillStyle = "#ffffff"; g.font = "bold 26px sans-serif"; g.fillText("Yellowfin, 42 lb", 20, 50);
      return c.toDataURL("image/jpeg", 0.9);
    })).split(",")[1], "base64");
    // A file that is not a picture: the message beside the pictures, nothing written.
    await page.fill("[name=title]", REPORT_TITLE);
    await page.fill("[name=content]", REPORT_TEXT);
    await page.setInputFiles("[name=pictures]", { name: "notes.png", mimeType: "image/png", buffer: Buffer.from("notes") });
    await Promise.all([page.waitForLoadState(), page.click("text=Publish report")]);
    assert.strictEqual(await page.locator(".field-error").count(), 1);
    assert.ok((await page.textContent(".field-error")).includes("notes.png: This file is not a PNG or JPEG picture."));
    assert.strictEqual(await page.inputValue("[name=content]"), REPORT_TEXT);
    await page.locator("#form").screenshot({ path: path.join(shots, "admin-report-errors.png") });
    await page.setInputFiles("[name=pictures]", { name: "yellowfin.jpg", mimeType: "image/jpeg", buffer: photo });
    await Promise.all([page.waitForURL(/done=added/), page.click("text=Publish report")]);
    assert.strictEqual(await page.textContent("p.notice"), "Report published.");
    const report = page.locator("tbody tr", { hasText: REPORT_TITLE });
    assert.strictEqual(await report.count(), 1);
    assert.strictEqual(await report.locator("td.note").textContent(), REPORT_TEXT);
    assert.strictEqual(await report.locator("td.note *").count(), 0);
    await page.waitForFunction(() => [...document.querySelectorAll("td.pictures img")].every((i) => i.complete && i.naturalWidth > 0));
    await report.scrollIntoViewIfNeeded();
    await page.screenshot({ path: path.join(shots, "admin-reports.png") });
    await report.locator("text=Edit").click();
    assert.strictEqual(await page.inputValue("[name=title]"), REPORT_TITLE);
    assert.strictEqual(await page.locator("ul.pictures li").count(), 1);
    await page.locator("#form").screenshot({ path: path.join(shots, "admin-report-edit.png") });
    const reports = await (await fetch(site + "service/get_reports.php?regionid=1")).text();
    const picture = /<image>([^<]*upload-[0-9a-f]{32}\.jpg)<\/image>/.exec(reports);
    assert.ok(picture, "the reports document names the new picture");
    const served = await fetch(picture[1]);
    assert.strictEqual(served.headers.get("content-type"), "image/jpeg");
    assert.ok(Buffer.from(await served.arrayBuffer()).equals(photo), "the picture is served as uploaded");
    assert.ok(reports.includes("&amp;lt;script&amp;gt;alert(4)"), "the script tag reaches the app as text");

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
