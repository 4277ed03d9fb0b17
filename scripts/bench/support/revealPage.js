// Page-side pieces shared by the reveal benchmarks: the text they reveal and the frame counter that
// times a reveal. Plain JavaScript, copied next to each benchmark's page.

// Words up to `count` characters, a line break every twelve words.
function benchText(count) {
  var words = 'the rain had not stopped for three days and she was tired of waiting by the window'.split(' ');
  var text = '';
  for (var k = 0; text.length < count; k++) text += (k ? (k % 12 === 0 ? '\n' : ' ') : '') + words[k % words.length];
  return text.slice(0, count);
}

// Counts animation frames while work runs; a frame gap over two vsyncs counts as dropped frames.
async function measureFrames(work, chars) {
  var frames = 0, longFrames = 0, last = 0, running = true;
  function tick(t) {
    if (last && t - last > 1000 / 30) longFrames += Math.round((t - last) / (1000 / 60)) - 1;
    last = t;
    frames++;
    if (running) requestAnimationFrame(tick);
  }
  await new Promise(function (r) { requestAnimationFrame(r); });
  requestAnimationFrame(tick);
  var t0 = performance.now();
  await work();
  var ms = performance.now() - t0;
  running = false;
  return { ms: ms, frames: frames, longFrames: longFrames, chars: chars };
}
