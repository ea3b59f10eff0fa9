// What the viewer pages (x3d/view.html, gltf/view.html) send to the tests
// that draw them: with report=PATH in the page's address, the picture drawn
// or the reason there is none.  Each page's folder links to this file, so
// that it is served beside the page.
"use strict";

// The canvas keeps its drawing buffer, so its picture can be read back at
// any time; a 2D canvas turns it into plain pixels: RGBA, rows from the
// top, POSTed to report?width=W&height=H.
async function postPixels(canvas, report) {
  const image = new Image();
  image.src = canvas.toDataURL("image/png");
  await image.decode();
  const flat = document.createElement("canvas");
  flat.width = image.width;
  flat.height = image.height;
  const context = flat.getContext("2d");
  context.drawImage(image, 0, 0);
  const pixels = context.getImageData(0, 0, flat.width, flat.height).data;
  const reply = await fetch(report + "?width=" + flat.width + "&height=" + flat.height,
                            { method: "POST", body: pixels });
  if (!reply.ok) throw new Error("the test server answered " + reply.status);
}

// The reason the scene could not be drawn, POSTed to report?error=1; the
// page says it itself, so a failed POST is not reported again.
function postFailure(report, reason) {
  fetch(report + "?error=1", { method: "POST", body: reason }).catch(() => {});
}
