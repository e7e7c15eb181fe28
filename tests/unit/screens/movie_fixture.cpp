/*
 * Makes movie files with known colours and tones, rewrites them into other forms, measures
 * recorded sound, and runs the movie player on a virtual clock. MakeMovie encodes from scratch,
 * while RemuxToTransportStream and WithSoundAt start from an existing file and copy its pictures
 * without coding them again. MovieTest builds a display, a sound pump and the player in Start,
 * which must come before RunFor. The clock, the host and the display format are global, so SetUp
 * and TearDown bracket each test with them.
 */
#include "movie_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "resources/movie_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace movie_test {

// A toneHz of 0 makes a movie without sound. The whole tone is handed over before the first
// picture, and its length is independent of theirs.
bool MakeMovie(const std::string& path, int w, int h, int fps, const std::vector<ColourRun>& runs, double toneHz,
               int toneMs) {
  CMovieEncoder encoder;
  std::string error;
  if (!encoder.Open(path, w, h, fps, toneHz > 0, error)) {
    ADD_FAILURE() << error;
    return false;
  }
  if (toneHz > 0) {
    // Frames are stereo pairs: 1300 ms gives 57330 frames and twice as many values. Both channels
    // carry the same sine with a peak of 8000, so its rms is about 5657.
    const size_t frames = size_t(44100) * toneMs / 1000;
    std::vector<int16_t> tone(frames * 2);
    for (size_t i = 0; i < frames; ++i)
      tone[2 * i] = tone[2 * i + 1] = int16_t(8000 * std::sin(2 * M_PI * toneHz * double(i) / 44100));
    encoder.AddSound(tone.data(), frames);
  }
  std::vector<uint8_t> picture(size_t(w) * h * 3);
  for (const ColourRun& run : runs) {
    // The encoder gets rows of blue, green, red bytes without padding, hence the stride of w * 3.
    for (size_t i = 0; i < picture.size(); i += 3) picture[i] = run.b, picture[i + 1] = run.g, picture[i + 2] = run.r;
    for (int n = 0; n < run.frames; ++n)
      if (!encoder.AddPicture(picture.data(), w * 3)) return false;
  }
  if (!encoder.Finish(error)) {
    ADD_FAILURE() << error;
    return false;
  }
  return true;
}

bool MakeColourMovie(const std::string& path) {
  // 45 pictures at 30 per second last 1500 ms, exactly as long as the tone.
  return MakeMovie(path, 320, 240, 30, {{255, 0, 0, 15}, {0, 255, 0, 15}, {0, 0, 255, 15}}, 441, 1500);
}

// Moves the coded packets into a new container without decoding them. Each step runs only while ok
// holds, and the cleanup at the end is reached on every path.
bool RemuxToTransportStream(const std::string& from, const std::string& to) {
  AVFormatContext* in = nullptr;
  AVFormatContext* out = nullptr;
  // The file: prefix keeps a colon in the path from being taken for a protocol name.
  bool ok = avformat_open_input(&in, ("file:" + from).c_str(), nullptr, nullptr) == 0 &&
            avformat_find_stream_info(in, nullptr) >= 0 &&
            avformat_alloc_output_context2(&out, nullptr, "mpegts", nullptr) >= 0;
  // Output streams are made in input order, so a packet's stream index fits both files unchanged.
  for (unsigned i = 0; ok && i < in->nb_streams; ++i) {
    AVStream* s = avformat_new_stream(out, nullptr);
    ok = s && avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar) >= 0;
    // Codec tags belong to a container format; 0 lets the new muxer choose its own.
    if (ok) s->codecpar->codec_tag = 0;
  }
  ok = ok && avio_open(&out->pb, ("file:" + to).c_str(), AVIO_FLAG_WRITE) >= 0 &&
       avformat_write_header(out, nullptr) >= 0;
  AVPacket* packet = ok ? av_packet_alloc() : nullptr;
  while (ok && packet && av_read_frame(in, packet) >= 0) {
    // The muxer may change a stream's time base while writing the header, so the times are
    // converted with the value in force after it.
    av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                         out->streams[packet->stream_index]->time_base);
    // The interleaving write takes over the packet's data and leaves the packet blank, so it can
    // be read into again without an unref.
    ok = av_interleaved_write_frame(out, packet) >= 0;
  }
  ok = ok && packet && av_write_trailer(out) >= 0;
  av_packet_free(&packet);
  // Freeing the context does not close its output file, so the file is closed first.
  if (out && out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  avformat_close_input(&in);
  if (!ok) ADD_FAILURE() << "cannot remux " << from;
  return ok;
}

// Copies the pictures and replaces the sound with a new MP2 tone at the given rate and channel
// count, about as long as the old sound.
bool WithSoundAt(const std::string& from, const std::string& to, int rate, int channels, double toneHz) {
  AVFormatContext* in = nullptr;
  AVFormatContext* out = nullptr;
  AVCodecContext* coder = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int videoIn = -1, soundIn = -1;
  AVStream* video = nullptr;
  AVStream* sound = nullptr;
  bool ok = packet && frame && avformat_open_input(&in, ("file:" + from).c_str(), nullptr, nullptr) == 0 &&
            avformat_find_stream_info(in, nullptr) >= 0 &&
            avformat_alloc_output_context2(&out, nullptr, "mpeg", nullptr) >= 0;
  double seconds = 0;
  for (unsigned i = 0; ok && i < in->nb_streams; ++i) {
    const AVCodecParameters* p = in->streams[i]->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) videoIn = int(i);
    if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
      soundIn = int(i);
      // The duration counts ticks of the stream's time base: 135000 ticks of 1/90000 s are 1.5 s.
      // An unknown duration is negative and is refused by the check on seconds below.
      seconds = double(in->streams[i]->duration) * av_q2d(in->streams[i]->time_base);
    }
  }
  ok = ok && videoIn >= 0 && soundIn >= 0 && seconds > 0;
  if (ok) {
    video = avformat_new_stream(out, nullptr);
    ok = video && avcodec_parameters_copy(video->codecpar, in->streams[videoIn]->codecpar) >= 0;
  }
  const AVCodec* mp2 = avcodec_find_encoder(AV_CODEC_ID_MP2);
  if (ok && mp2 && (coder = avcodec_alloc_context3(mp2))) {
    coder->sample_fmt = AV_SAMPLE_FMT_S16;
    coder->sample_rate = rate;
    av_channel_layout_default(&coder->ch_layout, channels);
    coder->bit_rate = 128000;
    // One tick per sample, so a frame's pts is simply the index of its first sample.
    coder->time_base = AVRational{1, rate};
    ok = avcodec_open2(coder, mp2, nullptr) >= 0 && (sound = avformat_new_stream(out, nullptr)) &&
         avcodec_parameters_from_context(sound->codecpar, coder) >= 0;
    if (ok) sound->time_base = coder->time_base;
  } else {
    ok = false;
  }
  ok = ok && avio_open(&out->pb, ("file:" + to).c_str(), AVIO_FLAG_WRITE) >= 0 &&
       avformat_write_header(out, nullptr) >= 0;
  // Writes every packet the coder has ready. The receive call stops the loop both when the coder
  // wants more input and when it is flushed.
  const auto drain = [&] {
    while (avcodec_receive_packet(coder, packet) == 0) {
      av_packet_rescale_ts(packet, coder->time_base, sound->time_base);
      packet->stream_index = sound->index;
      if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
    return true;
  };
  // The sound first in the muxer's queue, then the pictures; the muxer interleaves them by time.
  const int64_t total = int64_t(seconds * rate);
  // Opening the coder sets frame_size, 1152 for MP2. Only whole frames are sent, so the tone can
  // run past total: 66150 samples take 58 frames, 66816 samples.
  for (int64_t at = 0; ok && at < total; at += coder->frame_size) {
    // Format, sample count and channel layout must be set before the buffer is allocated. They are
    // set again each round because the unref below resets the frame.
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = rate;
    frame->nb_samples = coder->frame_size;
    av_channel_layout_copy(&frame->ch_layout, &coder->ch_layout);
    ok = av_frame_get_buffer(frame, 0) >= 0;
    auto* samples = ok ? reinterpret_cast<int16_t*>(frame->data[0]) : nullptr;
    for (int i = 0; ok && i < coder->frame_size; ++i)
      for (int c = 0; c < channels; ++c)
        samples[i * channels + c] = int16_t(8000 * std::sin(2 * M_PI * toneHz * double(at + i) / rate));
    frame->pts = at;
    ok = ok && avcodec_send_frame(coder, frame) >= 0 && drain();
    av_frame_unref(frame);
  }
  // A null frame tells the coder that the input is over, so that it gives out the packets it still
  // holds.
  ok = ok && avcodec_send_frame(coder, nullptr) >= 0 && drain();
  while (ok && av_read_frame(in, packet) >= 0) {
    if (packet->stream_index == videoIn) {
      av_packet_rescale_ts(packet, in->streams[videoIn]->time_base, video->time_base);
      packet->stream_index = video->index;
      ok = av_interleaved_write_frame(out, packet) >= 0;
    }
    // Releases the old sound packets that are skipped. For a picture already written the packet is
    // blank and this does nothing.
    av_packet_unref(packet);
  }
  ok = ok && av_write_trailer(out) >= 0;
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&coder);
  if (out && out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  avformat_close_input(&in);
  if (!ok) ADD_FAILURE() << "cannot make the sound of " << from << " again";
  return ok;
}

// A file that cannot be opened reads as an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Measures the left channel only. A sine changes sign twice per cycle, so 882 crossings in 44100
// frames mean 441 Hz; the rate is fixed at 44100. The range is cut to the recording, and fewer
// than two frames return the default facts.
ToneFacts MeasureTone(const std::vector<int16_t>& stereo, size_t firstFrame, size_t frames) {
  ToneFacts f;
  const size_t end = std::min(stereo.size() / 2, firstFrame + frames);
  if (end <= firstFrame + 1) return f;
  double sum = 0;
  int crossings = 0;
  for (size_t i = firstFrame; i < end; ++i) {
    const int v = stereo[2 * i];
    sum += double(v) * v;
    if (i > firstFrame && (stereo[2 * (i - 1)] < 0) != (v < 0)) ++crossings;
  }
  f.rms = std::sqrt(sum / double(end - firstFrame));
  f.hz = crossings / 2.0 / (double(end - firstFrame) / 44100);
  return f;
}

void MovieTest::SetUp() {
  previousHost_ = GetHost();
  previousFormat_ = GetDisplayFormatCode();
  SetHost(&host);
  UseVirtualClock(5000);
  char pattern[] = "/tmp/movie_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir = pattern;
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/Movie'").c_str()), 0);
}

// The tasks go first, then the player and the devices it was bound to. The global host, format and
// clock are restored only when nothing that was built on them is left.
void MovieTest::TearDown() {
  tasks.Clear();
  movies.reset();
  pump.reset();
  draw.reset();
  manager.reset();
  SetHost(previousHost_);
  SetDisplayFormatCode(previousFormat_);
  UseRealClock();
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Builds a fresh display and player, and may be called again within a test. Format 0 selects the
// 8888 code and also passes 1 instead of 0 as the last argument of Init.
void MovieTest::Start(int format) {
  // A display of an earlier Start goes with everything that used it (tasks leave the list
  // before they are destroyed).
  tasks.Clear();
  movies.reset();
  pump.reset();
  draw.reset();
  manager.reset();
  waiter.Reset();
  SetDisplayFormatCode(format == 0 ? kFormat8888 : format);
  manager = std::make_unique<CDirectDrawManager>();
  draw = std::make_unique<CDraw>(*manager);
  draw->Init(&window, 800, 600, 0, CDirectDrawSurface::kCapsSystemMemory, format == 0 ? 1 : 0);
  // Presents a full grey frame before any movie runs, so the screen starts from a known content.
  draw->BackBuffer()->FillRect(0, 0, 800, 600, 64, 64, 64);
  draw->BackBuffer()->AddDirty(0, 0, 800, 600);
  draw->Present();
  tasks.Add(draw.get(), kPriorityFlip);
  // The pump and start_ both begin at the current virtual time, which does not move in between.
  pump = std::make_unique<CVirtualSoundPump>(device, TimeGetTime());
  pump->SetCapture(true);
  MovieEnv env;
  env.tasks = &tasks;
  env.receivers = &window.Receivers();
  env.draw = draw.get();
  env.sound = &device;
  movies = std::make_unique<CMovies>();
  movies->Bind(env, dir, &waiter, &movieSkip);
  start_ = TimeGetTime();
}

// Runs whole frames, so it may end a little later than asked.
void MovieTest::RunFor(uint32_t ms) {
  const uint32_t until = Elapsed() + ms;
  while (Elapsed() < until) {
    tasks.Run(0);
    tasks.Run(1);
    tasks.EndFrame();  // the display's step slept through the frame on the virtual clock
    // With fps at 0 the clock is moved on here by 33 ms; otherwise the loop would wait on a clock
    // that stands still. The pump follows afterwards, so it catches up with the new time.
    if (draw->frameTimer.fps == 0) AdvanceVirtualClock(33);
    pump->AdvanceTo(TimeGetTime());
  }
}

}  // namespace movie_test
