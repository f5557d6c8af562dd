// Recording a voice note on the screen: the browser's microphone, encoded
// in the page as a 16-bit PCM mono WAV file at 11025 samples a second, and
// handed to the device's voice recorder control (POST /record/HANDLE),
// which takes it as its recording.

const RATE = 11025;

function wavOf(samples, rate) {
  const bytes = new DataView(new ArrayBuffer(44 + samples.length * 2));
  const text = (at, word) => [...word].forEach((c, k) => bytes.setUint8(at + k, c.charCodeAt(0)));
  text(0, "RIFF");
  bytes.setUint32(4, 36 + samples.length * 2, true);
  text(8, "WAVE");
  text(12, "fmt ");
  bytes.setUint32(16, 16, true);
  bytes.setUint16(20, 1, true); // PCM
  bytes.setUint16(22, 1, true); // mono
  bytes.setUint32(24, rate, true);
  bytes.setUint32(28, rate * 2, true);
  bytes.setUint16(32, 2, true);
  bytes.setUint16(34, 16, true);
  text(36, "data");
  bytes.setUint32(40, samples.length * 2, true);
  samples.forEach((sample, k) => {
    const clipped = Math.max(-1, Math.min(1, sample));
    bytes.setInt16(44 + k * 2, clipped < 0 ? clipped * 0x8000 : clipped * 0x7fff, true);
  });
  return new Blob([bytes], { type: "audio/wav" });
}

// Averages the microphone's samples down to RATE.
function downsample(chunks, fromRate) {
  const all = chunks.flatMap((chunk) => Array.from(chunk));
  const step = fromRate / RATE;
  const out = [];
  for (let at = 0; at + step <= all.length; at += step) {
    let sum = 0;
    const end = Math.floor(at + step);
    for (let k = Math.floor(at); k < end; k += 1) sum += all[k];
    out.push(sum / Math.max(1, end - Math.floor(at)));
  }
  return out;
}

// Recordings in progress, by recorder handle: they outlive the redraws of
// the screen, which make the buttons anew.
const recordings = new Map();

async function startRecording(handle) {
  const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
  const context = new AudioContext();
  const source = context.createMediaStreamSource(stream);
  const taker = context.createScriptProcessor(4096, 1, 1);
  const chunks = [];
  taker.onaudioprocess = (event) => chunks.push(new Float32Array(event.inputBuffer.getChannelData(0)));
  source.connect(taker);
  taker.connect(context.destination);
  recordings.set(handle, { stream, context, chunks });
}

async function stopRecording(handle, post) {
  const { stream, context, chunks } = recordings.get(handle);
  recordings.delete(handle);
  stream.getTracks().forEach((track) => track.stop());
  await context.close();
  post(`/record/${handle}`, wavOf(downsample(chunks, context.sampleRate), RATE));
}

// A Record/Stop button on a voice recorder's place.
export function attachRecorder(container, node, post) {
  const handle = String(node.handle);
  const button = document.createElement("button");
  button.type = "button";
  button.className = "recorder-button";
  button.dataset.ownInput = "true";
  button.textContent = recordings.has(handle) ? "Stop" : "Record";
  button.addEventListener("click", async () => {
    if (recordings.has(handle)) {
      button.textContent = "Record";
      await stopRecording(handle, post);
    } else {
      await startRecording(handle);
      button.textContent = "Stop";
    }
  });
  container.append(button);
}
