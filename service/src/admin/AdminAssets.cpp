#include "AdminAssets.h"

namespace fishchart::service::admin::assets {

const std::string &css() {
  static const std::string text = R"css(
*{box-sizing:border-box}
body{margin:0;font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#1c2833;background:#eef2f5}
header{display:flex;align-items:center;justify-content:space-between;gap:1em;padding:.7em 1.5em;background:#0f3b57;color:#fff}
header a.brand{color:#fff;font-weight:600;text-decoration:none;font-size:1.1em}
header form.signout{display:flex;align-items:center;gap:.8em;margin:0}
header button{background:transparent;color:#fff;border:1px solid #8fb3c9}
main{max-width:1100px;margin:0 auto;padding:1.2em 1.5em 3em}
h1{font-size:1.35em;margin:0 0 .6em}h2{font-size:1.15em;margin:0 0 .8em}
.card{background:#fff;border:1px solid #d5dde3;border-radius:6px;padding:1.2em 1.4em;margin:0 0 1.2em}
.card.narrow{max-width:380px;margin:3em auto}
.crumbs{margin:0 0 .8em;color:#566}.crumbs a{color:#0f5f8c}
td.pictures img,ul.pictures img{display:block;max-width:140px;max-height:90px;border:1px solid #b7c4cd;margin:0 0 .3em}
td.pictures img{display:inline-block;margin-right:.3em}
ul.pictures{list-style:none;padding:0;margin:0 0 .8em;display:flex;flex-wrap:wrap;gap:1em}
ul.pictures label{margin:0;font-size:.9em}
form.report-form{max-width:760px}
form.narrow-form{max-width:420px}
label.check{font-weight:400;display:flex;gap:.5em;align-items:center}
label.check input{display:inline;width:auto;margin:0}
td.row-actions input[type=password]{width:11em;margin-left:.6em}
label{display:block;margin:0 0 .8em;font-weight:600}
label input,label textarea{display:block;width:100%;margin-top:.25em;font-weight:400}
input,textarea,select,button{font:inherit;padding:.4em .55em;border:1px solid #b7c4cd;border-radius:4px;background:#fff}
textarea{resize:vertical}
fieldset{border:1px solid #d5dde3;border-radius:4px;margin:0 0 .8em;padding:.5em .8em .7em}
legend{font-weight:600;padding:0 .3em}
fieldset input{margin-right:.15em}fieldset select{margin-left:.4em}
button{background:#0f5f8c;color:#fff;border-color:#0f5f8c;cursor:pointer}
button.danger{background:#fff;color:#a12622;border-color:#d9a3a1;padding:.2em .6em}
.actions{display:flex;gap:1em;align-items:center}
.error{color:#a12622;background:#fbeceb;border-left:3px solid #a12622;padding:.5em .8em}
.notice{color:#1c5b2c;background:#e9f6ec;border-left:3px solid #2f8a46;padding:.5em .8em}
.field-error{display:block;color:#a12622;font-weight:400;font-size:.9em;margin-top:.2em}
.hint{color:#667;font-size:.9em;margin-top:-.4em}
.split{display:flex;gap:1.5em;align-items:flex-start;flex-wrap:wrap}
.split .fields{flex:1 1 320px;min-width:280px}
figure.map{flex:1 1 420px;margin:0;position:relative}
figure.map img{display:block;width:100%;height:auto;border:1px solid #b7c4cd;cursor:crosshair}
figure.map figcaption{color:#667;font-size:.9em;margin-top:.3em}
#pin{position:absolute;width:14px;height:14px;margin:-7px 0 0 -7px;border-radius:50%;background:#e8412c;border:2px solid #fff;box-shadow:0 0 0 1px #333;pointer-events:none}
table{width:100%;border-collapse:collapse}
th,td{text-align:left;vertical-align:top;padding:.45em .5em;border-bottom:1px solid #e3e8ec}
th{font-size:.85em;color:#566;text-transform:uppercase;letter-spacing:.03em}
td.note{max-width:360px;white-space:pre-wrap;overflow-wrap:anywhere}
td.pos{white-space:nowrap;font-variant-numeric:tabular-nums}
td.row-actions{white-space:nowrap}td.row-actions form{display:inline;margin-left:.6em}
ul.regions{padding-left:1.2em}ul.regions li{margin:.3em 0}
a{color:#0f5f8c}
td.pictures img,ul.pictures img{display:block;max-width:140px;max-height:90px;border:1px solid #b7c4cd;margin:0 0 .3em}
td.pictures img{display:inline-block;margin-right:.3em}
ul.pictures{list-style:none;padding:0;margin:0 0 .8em;display:flex;flex-wrap:wrap;gap:1em}
ul.pictures label{margin:0;font-size:.9em}
form.report-form{max-width:760px}
form.narrow-form{max-width:420px}
label.check{font-weight:400;display:flex;gap:.5em;align-items:center}
label.check input{display:inline;width:auto;margin:0}
td.row-actions input[type=password]{width:11em;margin-left:.6em}
)css";
  return text;
}

const std::string &mapScript() {
  static const std::string text = R"js(
"use strict";
document.addEventListener("DOMContentLoaded", function () {
  var img = document.getElementById("basemap");
  if (!img) return;
  var pin = document.getElementById("pin");
  var n = parseFloat(img.dataset.north), s = parseFloat(img.dataset.south);
  var w = parseFloat(img.dataset.west), e = parseFloat(img.dataset.east);
  function set(name, value) { var f = document.querySelector("[name=" + name + "]"); if (f) f.value = value; }
  function fill(prefix, v, pos, neg) {
    var a = Math.abs(v), d = Math.floor(a), m = Math.round((a - d) * 60 * 1000) / 1000;
    if (m >= 60) { d += 1; m = 0; }
    set(prefix + "_deg", String(d)); set(prefix + "_min", m.toFixed(3)); set(prefix + "_hemi", v < 0 ? neg : pos);
  }
  img.addEventListener("click", function (ev) {
    var r = img.getBoundingClientRect();
    var fx = (ev.clientX - r.left) / r.width, fy = (ev.clientY - r.top) / r.height;
    fill("lat", n - fy * (n - s), "N", "S");
    fill("lon", w + fx * (e - w), "E", "W");
    pin.style.left = (fx * 100) + "%"; pin.style.top = (fy * r.height) + "px"; pin.hidden = false;
  });
});
)js";
  return text;
}

} // namespace fishchart::service::admin::assets
