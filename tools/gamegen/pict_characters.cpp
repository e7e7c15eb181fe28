// The two characters as clean stylised upper-body figures (400 × 600, 32-bit with alpha) and
// their face parts. A face part is a small patch drawn onto the figure at a fixed place; the
// places are the constants below (game/README.md lists them for authors).
#include <cmath>
#include <functional>
#include <string>

#include "bmp_writer.h"
#include "canvas.h"
#include "jobs.h"
#include "pictures.h"
#include "platform/paths.h"

namespace {

// Paints two upper-body figures from one routine and derives their face parts from it. A Look
// holds a character's colours and a flag that also selects different shapes for hair, eyes and
// clothes. Figure paints the layers from back to front; Cut paints a whole figure again with
// another face and keeps one rectangle, while Blush is drawn on its own. AddCharacterJobs queues
// one job per picture, and the jobs only read the constant Looks, so they can run at the same
// time.
struct Look {
  Rgba skin, hair, hairDark, eye, shirt, shirtShade, accent;
  bool girl;
};

// The values follow the order of the fields in Look. The colours all have one type, so two swapped
// entries would still compile.
const Look kHinata = {Hex(0xfbe3d0), Hex(0xc9783e), Hex(0xa45a2a), Hex(0x8a5a2a),
                      Hex(0xfafaf4), Hex(0xdadcd8), Hex(0xf0b428), true};
const Look kMinato = {Hex(0xf3d9c4), Hex(0x2c3550), Hex(0x1c2238), Hex(0x2a4a7a),
                      Hex(0x8fb8dc), Hex(0x6f98bc), Hex(0xf4f4f0), false};

// Face geometry shared by the figure and its parts.
constexpr float kEyeY = 200, kEyeLX = 165, kEyeRX = 235, kMouthY = 252;
// The rectangle, x 136 to 264 and y 172 to 228, has to enclose both open eyes with their lashes;
// otherwise bits of the open eyes would stay visible around the closed ones. Check it when moving
// or enlarging the eyes.
constexpr int kEyesX = 136, kEyesY = 172, kEyesW = 128, kEyesH = 56;
// Spans x 170 to 230 and y 236 to 270. The mouths stay within x 186 to 214 and about y 248 to 264,
// so one replaces another completely.
constexpr int kMouthX = 170, kMouthY0 = 236, kMouthW = 60, kMouthH = 34;
constexpr int kBlushX = 128, kBlushY = 222, kBlushW = 144, kBlushH = 36;

void OpenEye(Canvas& c, float x, float y, const Look& l) {
  // Her eyes are rounder, his a little narrower.
  const float ry = l.girl ? 22 : 18, k = ry / 22;
  c.Ellipse(x, y + (22 - ry) / 2, 18, ry, Hex(0xffffff));
  c.Ellipse(x, y + 3, 13, 18 * k, l.eye);
  c.Ellipse(x, y + 6, 8, 10 * k, Mix(l.eye, Hex(0x000000), 0.55f));
  c.Ellipse(x, y + 12 * k, 10, 5 * k, WithAlpha(Mix(l.eye, Hex(0xffffff), 0.45f), 0.7f));
  c.Circle(x - 5, y - 5 * k, 4.5f * k, Hex(0xffffff));
  c.Circle(x + 5, y + 9 * k, 2, Hex(0xffffff, 0.8f));
  // Upper lash line following the top of the eye.
  for (int i = 0; i < 10; ++i) {
    // Since y grows downwards, the angles from 3.5 to 5.7 radians, where the sine is negative, run
    // along the upper edge from left to right.
    float a0 = 3.5f + i * 0.22f, a1 = a0 + 0.22f;
    float top = y + (22 - ry) / 2;
    c.Capsule(x + 19 * std::cos(a0), top + (ry + 1) * std::sin(a0), x + 19 * std::cos(a1),
              top + (ry + 1) * std::sin(a1), l.girl ? 2.4f : 2.0f, Hex(0x3a2a2a));
  }
  if (l.girl) c.Capsule(x + 17, y - 10, x + 23, y - 15, 1.8f, Hex(0x3a2a2a));
}

void ClosedEye(Canvas& c, float x, float y) {
  // Twelve short strokes form a parabola: a runs from -1 to 1, the ends lie at y + 2 and the
  // middle at y - 5, so the lid arches upwards.
  for (int i = 0; i < 12; ++i) {
    float a = -1 + i / 6.0f, b = -1 + (i + 1) / 6.0f;
    c.Capsule(x + a * 16, y + 2 - (1 - a * a) * 7, x + b * 16, y + 2 - (1 - b * b) * 7, 2.2f, Hex(0x3a2a2a));
  }
}

// Any kind other than 0 and 1 draws the surprised mouth.
void Mouth(Canvas& c, float x, float y, int kind) {
  const Rgba line = Hex(0xa0504a);
  if (kind == 0) {  // calm
    c.Capsule(x - 9, y, x - 3, y + 2, 1.6f, line);
    c.Capsule(x - 3, y + 2, x + 3, y + 2, 1.6f, line);
    c.Capsule(x + 3, y + 2, x + 9, y, 1.6f, line);
  } else if (kind == 1) {  // smile, open
    c.Polygon({{x - 14, y - 3}, {x + 14, y - 3}, {x + 9, y + 8}, {x, y + 12}, {x - 9, y + 8}}, Hex(0xb0404a));
    c.Ellipse(x, y + 7, 7, 4, Hex(0xf08a8a));
  } else {  // surprise
    c.Ellipse(x, y + 4, 6, 8, Hex(0xb0404a));
    c.Ellipse(x, y + 8, 4, 3, Hex(0xf08a8a));
  }
}

// The order of drawing is the layering: back hair, body, head, face, front hair. The front hair
// must stay last, because its tips fall over the face. The defaults give the calm face with open
// eyes, on which the parts are laid.
void Figure(Canvas& c, const Look& l, bool eyesClosed = false, int mouth = 0) {
  const float cx = 200, headY = 190;
  // Hair behind the head.
  if (l.girl) {
    c.Ellipse(cx, headY + 10, 112, 122, l.hairDark);
    c.RoundRect(cx - 112, headY, cx + 112, headY + 110, 40, l.hairDark);
  } else {
    c.Ellipse(cx, headY - 4, 100, 108, l.hairDark);
  }
  // Body: shoulders and chest, cut by the bottom edge.
  c.Polygon({{60, 600}, {78, 420}, {120, 360}, {280, 360}, {322, 420}, {340, 600}}, l.shirt);
  c.Polygon({{200, 372}, {280, 360}, {322, 420}, {340, 600}, {230, 600}}, WithAlpha(l.shirtShade, 0.6f));
  c.Capsule(200, 270, 200, 350, 27, l.skin);
  // The shadow under the chin. The head, drawn later, reaches down to row 290 and leaves only the
  // lower part of it visible.
  c.Ellipse(200, 292, 24, 8, WithAlpha(Mix(l.skin, Hex(0x9a6a5a), 0.3f), 0.6f));
  if (l.girl) {
    // Sailor collar with a ribbon.
    c.Polygon({{118, 362}, {200, 356}, {282, 362}, {270, 420}, {200, 470}, {130, 420}}, Hex(0x2a3a6a));
    c.Polygon({{150, 370}, {200, 366}, {250, 370}, {200, 440}}, l.skin);
    c.Polygon({{128, 414}, {200, 462}, {272, 414}, {268, 422}, {200, 472}, {132, 422}}, Hex(0xf4f4f0));
    c.Polygon({{200, 452}, {160, 432}, {164, 480}}, l.accent);
    c.Polygon({{200, 452}, {240, 432}, {236, 480}}, l.accent);
    c.Polygon({{196, 456}, {178, 530}, {196, 520}}, l.accent);
    c.Polygon({{204, 456}, {222, 530}, {204, 520}}, l.accent);
    // The knot comes last to hide the point where the loops of the ribbon meet.
    c.Circle(200, 454, 9, Mix(l.accent, Hex(0x804000), 0.2f));
  } else {
    // Open collar over a white shirt.
    c.Polygon({{160, 360}, {200, 420}, {240, 360}, {240, 600}, {160, 600}}, l.accent);
    c.Polygon({{158, 356}, {242, 356}, {200, 420}}, l.skin);
    c.Polygon({{150, 356}, {200, 424}, {178, 440}, {138, 372}}, Mix(l.shirt, Hex(0xffffff), 0.3f));
    c.Polygon({{250, 356}, {200, 424}, {222, 440}, {262, 372}}, Mix(l.shirt, Hex(0xffffff), 0.3f));
    for (int i = 0; i < 3; ++i) c.Circle(200, 470 + i * 44.0f, 4, Hex(0xc8c8c0));
  }
  // Head, ears and the face.
  c.Ellipse(112, headY + 16, 12, 18, l.skin);
  c.Ellipse(288, headY + 16, 12, 18, l.skin);
  c.Ellipse(cx, headY, 88, 100, l.skin);
  if (eyesClosed) {
    // Closed lids sit 6 pixels lower than the centre of the open eye.
    ClosedEye(c, kEyeLX, kEyeY + 6);
    ClosedEye(c, kEyeRX, kEyeY + 6);
  } else {
    OpenEye(c, kEyeLX, kEyeY, l);
    OpenEye(c, kEyeRX, kEyeY, l);
  }
  c.Capsule(146, 160, 182, 156, 2.4f, l.hairDark);
  c.Capsule(218, 156, 254, 160, 2.4f, l.hairDark);
  c.Capsule(201, 224, 198, 232, 1.4f, Mix(l.skin, Hex(0x9a6a5a), 0.5f));
  Mouth(c, cx, kMouthY, mouth);
  // Front hair.
  if (l.girl) {
    c.Ellipse(cx, headY - 60, 96, 58, l.hair);
    c.Polygon({{106, 130}, {150, 110}, {140, 176}, {110, 200}}, l.hair);
    c.Polygon({{150, 110}, {205, 100}, {190, 160}, {160, 168}}, l.hair);
    c.Polygon({{205, 100}, {258, 110}, {250, 166}, {214, 156}}, l.hair);
    c.Polygon({{258, 110}, {296, 132}, {292, 204}, {262, 172}}, l.hair);
    c.Polygon({{96, 170}, {112, 150}, {118, 290}, {92, 300}}, l.hair);
    c.Polygon({{304, 170}, {288, 150}, {282, 290}, {308, 300}}, l.hair);
    c.Capsule(150, 100, 230, 94, 6, Mix(l.hair, Hex(0xffffff), 0.25f));
    // A sunflower hair clip.
    for (int p = 0; p < 10; ++p) {
      // Steps of a tenth of a full turn, one for each petal.
      float a = p * 0.6283f;
      c.Ellipse(268 + 13 * std::cos(a), 118 + 13 * std::sin(a), 7, 7, Hex(0xf8c430));
    }
    c.Circle(268, 118, 9, Hex(0x7a4a1a));
  } else {
    c.Ellipse(cx, headY - 66, 94, 50, l.hair);
    c.Polygon({{104, 150}, {130, 96}, {160, 170}}, l.hair);
    c.Polygon({{140, 100}, {180, 96}, {186, 168}}, l.hair);
    c.Polygon({{176, 96}, {224, 96}, {214, 162}}, l.hair);
    c.Polygon({{214, 96}, {262, 100}, {248, 170}}, l.hair);
    c.Polygon({{250, 100}, {290, 120}, {296, 178}}, l.hair);
    c.Polygon({{100, 130}, {118, 120}, {116, 222}, {104, 230}}, l.hair);
    c.Polygon({{300, 130}, {282, 120}, {284, 222}, {296, 230}}, l.hair);
    c.Capsule(160, 104, 220, 100, 5, Mix(l.hair, Hex(0xffffff), 0.2f));
    // His fringe partly covers the eyebrows drawn with the face, so a heavier, slightly
    // transparent pair goes on top of the hair, 10 pixels lower.
    c.Capsule(146, 170, 182, 166, 3.2f, WithAlpha(Hex(0x141828), 0.85f));
    c.Capsule(218, 166, 254, 170, 3.2f, WithAlpha(Hex(0x141828), 0.85f));
  }
}

// A part is the figure drawn with that face, cut to the part's rectangle: whatever the figure
// has there (skin, hair tips, eyebrows) comes along, so the part fits without a seam.
Canvas Cut(const Look& l, bool eyesClosed, int mouth, int x0, int y0, int w, int h) {
  // The whole figure is painted for each part. Pixel (0, 0) of the result is the figure's pixel
  // (x0, y0), so the part fits only when it is placed exactly there; for the eyes that is (136,
  // 172).
  Canvas full(400, 600);
  Figure(full, l, eyesClosed, mouth);
  Canvas p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.Set(x, y, full.At(x0 + x, y0 + y));
  return p;
}

// The eye part ends at row 228 and the mouth part begins at 236, so either can change without
// undoing the other.
Canvas EyesClosed(const Look& l) { return Cut(l, true, 0, kEyesX, kEyesY, kEyesW, kEyesH); }
Canvas MouthPart(const Look& l, int kind) { return Cut(l, false, kind, kMouthX, kMouthY0, kMouthW, kMouthH); }

// Not cut from a figure: the patch holds no skin, only half-transparent marks, so the same drawing
// serves both characters. Subtracting the patch's corner turns figure positions into patch
// positions: the left cheek at (156, 240) becomes (28, 18).
Canvas Blush() {
  Canvas p(kBlushW, kBlushH);
  for (float x : {156.0f, 244.0f}) {
    p.Ellipse(x - kBlushX, 240 - kBlushY, 22, 9, Hex(0xff8a8a, 0.45f));
    for (int i = 0; i < 3; ++i)
      p.Capsule(x - kBlushX - 12 + i * 9, 236 - kBlushY, x - kBlushX - 16 + i * 9, 244 - kBlushY, 1.1f, Hex(0xe06a6a, 0.7f));
  }
  return p;
}

// The drawing is passed as a function and called only when the job runs, so the costly work
// happens on the worker threads. The captures are copies because the job outlives this call.
void Add(std::vector<Job>& jobs, const std::string& dir, const std::string& name, std::function<Canvas()> make) {
  jobs.push_back({name, [dir, name, make] { return WriteBmp(JoinPath(dir, name), make(), BmpForm::Alpha32); }});
}

}  // namespace

// Gives code outside this file the figure with its default face, since Figure and the Looks are
// local here.
Canvas DrawFigure(bool hinata) {
  Canvas c(400, 600);
  Figure(c, hinata ? kHinata : kMinato);
  return c;
}

void AddCharacterJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  const std::string d = out.pict;
  struct Who {
    const char* prefix;
    const Look* look;
  };
  for (Who w : {Who{"hinata", &kHinata}, Who{"minato", &kMinato}}) {
    // The jobs capture this pointer by value. It stays valid after the loop because it points to a
    // constant that lives as long as the program, whereas w is gone by the time they run.
    const Look* l = w.look;
    std::string p = w.prefix;
    Add(jobs, d, "chr_" + p + ".bmp", [l] {
      Canvas c(400, 600);
      Figure(c, *l);
      return c;
    });
    Add(jobs, d, p + "_close.bmp", [l] { return EyesClosed(*l); });
    Add(jobs, d, p + "_smile.bmp", [l] { return MouthPart(*l, 1); });
    Add(jobs, d, p + "_oh.bmp", [l] { return MouthPart(*l, 2); });
    Add(jobs, d, p + "_blush.bmp", [] { return Blush(); });
  }
}
