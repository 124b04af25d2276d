// TKvPathData's text form: the lenient parser of SVG-style path strings and the writer.
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "graphics/model/KvGraphicsPathData.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kv::gfx::KV_GFX_NS {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsCommandLetter(char16_t c) { return String(u"zmlchvsqtaZMLCHVSQTA").find(c) != String::npos; }

// Whether a number text the converter refused is well formed but beyond the double range.
bool OverflowsDouble(const String& Text) {
  std::string A;
  // The converter below takes a leading "-" but no leading "+".
  const std::size_t From = !Text.empty() && Text[0] == u'+' ? 1 : 0;
  for (const char16_t c : StringView(Text).substr(From)) {
    if (c > 0x7f) return false;
    A += static_cast<char>(c);
  }
  double V = 0;
  const auto R = std::from_chars(A.data(), A.data() + A.size(), V, std::chars_format::general);
  return R.ec == std::errc::result_out_of_range && R.ptr == A.data() + A.size();
}

// The error of a number the parser refuses: it is well formed but no single can hold it, or it
// names infinity or "not a number". Such text is refused whole, unlike malformed or missing
// numbers, which only abandon their command.
EConvertError OutOfRange(const String& Text, std::size_t Position) {
  return EConvertError(Format(u"Path text: the number '%s' at position %d is not a finite single-precision value",
                              {Text, static_cast<Integer>(Position + 1)}));
}

// The tokenizer over one cleaned text; P is a 0-based position.
class TPathTokenizer {
 public:
  explicit TPathTokenizer(const String& Text) : S(Text) {}

  const String& S;
  std::size_t P = 0;

  bool Within() const { return P < S.size(); }

  String GetTok() {
    if (!Within()) return {};
    SkipBlanks();
    const std::size_t Start = P;
    while (Within() && IsCommandLetter(S[P])) ++P;
    return S.substr(Start, P - Start);
  }

  String GetNum() {
    if (!Within()) return {};
    SkipSeparator();
    const std::size_t Start = P;
    bool Dot = false;
    bool Exponent = false;
    while (Within()) {
      const char16_t c = S[P];
      const bool Taken = P > Start;
      if (c == u'e' || c == u'E') {
        Exponent = true;
        ++P;
        continue;
      }
      // An exponent is whole: a point after it begins the next number ("1e2.5" is 100, 0.5).
      if (c == u'.' && Exponent) break;
      // A sign leads a number or its exponent; anywhere else it begins the next number.
      if (c == u'-' || c == u'+') {
        const char16_t Prev = Taken ? S[P - 1] : u'\0';
        if (Taken && Prev != u'e' && Prev != u'E') break;
        ++P;
        continue;
      }
      if (!Dot) {
        if (!IsDigit(c) && c != u'.') break;
      } else if (!IsDigit(c)) {
        break;
      }
      if (c == u'.') Dot = true;
      ++P;
    }
    String Result = S.substr(Start, P - Start);
    if (Result.empty() || Result == u"-" || Result == u"+") RefuseNonFiniteWord(Start);
    NumberStart = Start;
    SkipSeparator();
    return Result;
  }

  String GetDigit() {
    if (!Within()) return {};
    SkipSeparator();
    const std::size_t Start = P;
    while (Within()) {
      const char16_t c = S[P];
      if (c == u'-' && P > Start) break;
      if (!IsDigit(c) && c != u'.' && c != u'-') break;
      ++P;
      if (IsDigit(c)) break;
    }
    String Result = S.substr(Start, P - Start);
    SkipSeparator();
    return Result;
  }

  // A point whose numbers are missing (also at the end of the text) or malformed raises the
  // conversion error, so that its command adds nothing for it.
  TPointF GetPoint() {
    SkipBlanksAndCommas();
    const String X = GetNum();
    const std::size_t XStart = NumberStart;
    SkipBlanksAndCommas();
    const String Y = GetNum();
    const std::size_t YStart = NumberStart;
    SkipBlanksAndCommas();
    const Single XV = ToSingle(X, XStart);
    const Single YV = ToSingle(Y, YStart);
    return {XV, YV};
  }

  Single GetNumber() {
    const String Text = GetNum();
    return ToSingle(Text, NumberStart);
  }

  // Whether a number follows, so that a command repeats: a digit, a sign, or a "." before a
  // digit (".5.5" is two numbers, compact text leaves no separator between them).
  bool MoreFollows() const {
    if (!Within()) return false;
    const char16_t c = S[P];
    return IsDigit(c) || c == u'-' || c == u'+' || (c == u'.' && P + 1 < S.size() && IsDigit(S[P + 1]));
  }

  // Set when a number was refused: the error leaves the parse, not only its command.
  bool Refused = false;

 private:
  std::size_t NumberStart = 0;  // where the last number text began

  // A malformed or missing number raises EConvertError "... is not a valid floating point
  // value", which abandons its command; a well-formed one beyond the single range is refused.
  Single ToSingle(const String& Text, std::size_t Position) {
    double V = 0;
    Single Result = 0;
    if (TryStrToFloat(Text, V, USFormatSettings())) {
      if (KvNarrowToSingle(V, Result)) return Result;
      Refuse(Text, Position);
    }
    if (OverflowsDouble(Text)) Refuse(Text, Position);
    return static_cast<Single>(StrToFloat(Text, USFormatSettings()));  // raises
  }

  // "INF", "-INF", "+INF", "NAN" (any letter case, also "Infinity") where a number belongs.
  void RefuseNonFiniteWord(std::size_t Start) {
    std::size_t Q = Start;
    if (Q < S.size() && (S[Q] == u'-' || S[Q] == u'+')) ++Q;
    String Word;
    while (Q < S.size() && Word.size() < 3 && S[Q] < 0x80) Word += static_cast<char16_t>(S[Q++] | 0x20);
    if (Word == u"inf" || Word == u"nan") {
      std::size_t End = Q;
      while (End < S.size() && ((S[End] | 0x20) >= u'a' && (S[End] | 0x20) <= u'z')) ++End;
      Refuse(S.substr(Start, End - Start), Start);
    }
  }

  [[noreturn]] void Refuse(const String& Text, std::size_t Position) {
    Refused = true;
    throw OutOfRange(Text, Position);
  }

  void SkipBlanks() {
    while (Within() && S[P] == u' ') ++P;
  }
  void SkipSeparator() {
    SkipBlanks();
    if (Within() && S[P] == u',') {
      ++P;
      SkipBlanks();
    }
  }
  void SkipBlanksAndCommas() {
    while (Within() && (S[P] == u' ' || S[P] == u',')) ++P;
  }
};

TPointF Plus(const TPointF& A, const TPointF& B) { return {A.X + B.X, A.Y + B.Y}; }

// The cubic control points of the quadratic from P0 through K to E.
void QuadToCubic(const TPointF& P0, const TPointF& K, const TPointF& E, TPointF& C1, TPointF& C2) {
  constexpr double F = 0.6666666666666666;
  C1 = {static_cast<Single>(P0.X + (static_cast<double>(K.X) - P0.X) * F),
        static_cast<Single>(P0.Y + (static_cast<double>(K.Y) - P0.Y) * F)};
  C2 = {static_cast<Single>(E.X + (static_cast<double>(K.X) - E.X) * F),
        static_cast<Single>(E.Y + (static_cast<double>(K.Y) - E.Y) * F)};
}

}  // namespace

void TKvPathData::SetPathString(const String& Value) {
  // The text is parsed into a scratch path that starts from this path's figure start (a close
  // before any move closes to it, as before); the points are taken over only when the whole
  // text is accepted, with one change notification.
  TKvPathData Scratch;
  Scratch.FStartPoint = FStartPoint;
  Scratch.ParsePathString(Value);
  FPathData = std::move(Scratch.FPathData);
  FStartPoint = Scratch.FStartPoint;
  Change();
}

void TKvPathData::ParsePathString(const String& Value) {
  String Text = Value;
  for (char16_t& c : Text)
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') c = u' ';
  TPathTokenizer T(Text);
  std::size_t PrevPos = static_cast<std::size_t>(-1);
  char16_t PrevCommand = 0;
  // What a smooth curve reflects: S and s the second control point of a C, c, S or s curve
  // right before them, T and t the control point of a Q, q, T or t curve right before them.
  // After any other command (a line, an arc, a move, a close, a command that added no curve)
  // the current point stands in, so the first control point is the current point.
  enum class TPrevCurve { None, Cubic, Quadratic };
  TPrevCurve PrevCurve = TPrevCurve::None;
  TPointF PrevControl;
  auto Mirror = [](const TPointF& Q, const TPointF& About) -> TPointF {
    return {2 * About.X - Q.X, 2 * About.Y - Q.Y};
  };
  auto CubicAdded = [&] {
    PrevCurve = TPrevCurve::Cubic;
    PrevControl = PointOf(FPathData[FPathData.size() - 2]);
  };

  auto RunCommand = [&](char16_t Cmd) {
    const TPrevCurve Before = std::exchange(PrevCurve, TPrevCurve::None);
    switch (Cmd) {
      case u'M':
      case u'm': {
        const bool Rel = Cmd == u'm';
        const TPointF P = T.GetPoint();
        Rel ? MoveToRel(P) : MoveTo(P);
        while (T.MoreFollows()) {
          const TPointF Q = T.GetPoint();
          Rel ? LineToRel(Q) : LineTo(Q);
        }
        break;
      }
      case u'L':
      case u'l':
        do {
          const TPointF P = T.GetPoint();
          Cmd == u'l' ? LineToRel(P) : LineTo(P);
        } while (T.MoreFollows());
        break;
      case u'H':
        HLineTo(T.GetNumber());
        break;
      case u'h':
        HLineToRel(T.GetNumber());
        break;
      case u'V':
        VLineTo(T.GetNumber());
        break;
      case u'v':
        VLineToRel(T.GetNumber());
        break;
      case u'C':
      case u'c':
        do {
          const TPointF A = T.GetPoint();
          const TPointF B = T.GetPoint();
          const TPointF E = T.GetPoint();
          Cmd == u'c' ? CurveToRel(A, B, E) : CurveTo(A, B, E);
          CubicAdded();
        } while (T.MoreFollows());
        break;
      case u'S':
      case u's': {
        bool Reflect = Before == TPrevCurve::Cubic;
        do {
          TPointF B = T.GetPoint();
          TPointF E = T.GetPoint();
          const TPointF L = LastPoint();
          if (Cmd == u's') {
            B = Plus(L, B);
            E = Plus(L, E);
          }
          CurveTo(Reflect ? Mirror(PrevControl, L) : L, B, E);
          CubicAdded();
          Reflect = true;
        } while (T.MoreFollows());
        break;
      }
      case u'Q':
      case u'q': {
        const bool Rel = Cmd == u'q';
        TPointF P0 = LastPoint();
        TPointF K = T.GetPoint();
        if (Rel) K = Plus(P0, K);
        for (;;) {
          TPointF E = T.GetPoint();
          if (Rel) E = Plus(P0, E);
          TPointF C1, C2;
          QuadToCubic(P0, K, E, C1, C2);
          CurveTo(C1, C2, E);
          PrevCurve = TPrevCurve::Quadratic;
          PrevControl = K;
          if (!T.MoreFollows()) break;
          P0 = E;
          K = T.GetPoint();
          if (Rel) K = Plus(P0, K);
        }
        break;
      }
      case u'T':
      case u't': {
        const bool Rel = Cmd == u't';
        TPointF P0 = LastPoint();
        TPointF K = Before == TPrevCurve::Quadratic ? Mirror(PrevControl, P0) : P0;
        TPointF E = T.GetPoint();
        if (Rel) E = Plus(P0, E);
        for (;;) {
          TPointF C1, C2;
          QuadToCubic(P0, K, E, C1, C2);
          CurveTo(C1, C2, E);
          PrevCurve = TPrevCurve::Quadratic;
          PrevControl = K;
          if (!T.MoreFollows()) break;
          P0 = E;
          K = Mirror(K, P0);
          E = T.GetPoint();
          if (Rel) E = Plus(P0, E);
        }
        break;
      }
      case u'A':
      case u'a': {
        const TPointF Start = LastPoint();
        const TPointF Radius = T.GetPoint();
        const Single Rotation = T.GetNumber();
        const bool LargeArc = StrToFloat(T.GetDigit(), USFormatSettings()) == 1;
        const bool Sweep = StrToFloat(T.GetDigit(), USFormatSettings()) == 1;
        TPointF End = T.GetPoint();
        if (Cmd == u'a') End = Plus(Start, End);
        AddArcSvg(Start, Radius, Rotation, LargeArc, Sweep, End);
        break;
      }
      case u'Z':
      case u'z':
        ClosePath();
        break;
      default:
        break;
    }
  };

  while (T.Within() && T.P != PrevPos) {
    PrevPos = T.P;
    const String Tok = T.GetTok();
    // Numbers without a letter repeat the previous command, also a one-character number at
    // the very end of the text. Once only blanks were left (the tokenizer is past the end)
    // nothing runs: trailing blanks after a Z, as the writer leaves them, add no second close.
    // Numbers repeated after a move continue as lines (relative ones after "m"). A close takes
    // no numbers: numbers after it repeat nothing and end the reading, as any text does that
    // belongs to no command.
    String Pending;
    if (!Tok.empty())
      Pending = Tok;
    else if (T.Within() && PrevCommand != 0 && PrevCommand != u'Z' && PrevCommand != u'z')
      Pending = String(1, PrevCommand == u'M' ? u'L' : PrevCommand == u'm' ? u'l' : PrevCommand);
    for (const char16_t Cmd : Pending) {
      PrevCommand = Cmd;
      try {
        RunCommand(Cmd);
      } catch (const Exception&) {
        // A bad or missing number abandons this command; what it added stays. A refused
        // number refuses the text.
        if (T.Refused) throw;
      }
    }
  }
  if (!FPathData.empty() && FPathData.back().Kind == TKvPathPointKind::ppMoveTo) ClosePath();
  // Finite numbers can still add up to a point beyond the single range (relative moves, the
  // control points of quadratics and arcs); such a path could not be written back.
  for (std::size_t I = 0; I < FPathData.size(); ++I) {
    const TPointF Pt = PointOf(FPathData[I]);
    if (!std::isfinite(Pt.X) || !std::isfinite(Pt.Y))
      throw EConvertError(Format(u"Path text: point %d lies beyond the single-precision range",
                                 {static_cast<Integer>(I)}));
  }
}

namespace {

// Appends the text of the unit of points starting at I and returns the index after it.
std::size_t WriteUnit(const std::vector<TKvPathPoint>& Pts, std::size_t I, const String& Pattern, String& Out) {
  auto Num = [&](Single V) {
    if (!std::isfinite(V))
      throw EConvertError(u"A path point is not finite and has no path text");
    return KvSingleToText(V, Pattern);
  };
  auto Pt = [&](const TPointF& P) {
    Out += Num(P.X);
    Out += u',';
    Out += Num(P.Y);
    Out += u' ';
  };
  switch (Pts[I].Kind) {
    case TKvPathPointKind::ppMoveTo:
      Out += u'M';
      Pt(PointOf(Pts[I]));
      return I + 1;
    case TKvPathPointKind::ppLineTo:
      Out += u'L';
      Pt(PointOf(Pts[I]));
      return I + 1;
    case TKvPathPointKind::ppCurveTo:
      Out += u'C';
      for (std::size_t k = I; k < I + 3 && k < Pts.size(); ++k) Pt(PointOf(Pts[k]));
      return I + 3;
    case TKvPathPointKind::ppClose:
      Out += u"Z ";
      return I + 1;
  }
  return I + 1;
}

}  // namespace

String TKvPathData::GetPathString() const {
  String Out;
  for (std::size_t I = 0; I < FPathData.size();) I = WriteUnit(FPathData, I, FFormatStr, Out);
  return Out;
}

String TKvPathData::SplitDataByLength(Integer Len, const String& Delimiter) const {
  String Out;
  Integer Line = 0;
  for (std::size_t I = 0; I < FPathData.size();) {
    const std::size_t Before = Out.size();
    I = WriteUnit(FPathData, I, FFormatStr, Out);
    Line += static_cast<Integer>(Out.size() - Before);
    if (Line > Len) {
      Out += Delimiter;
      Line = 0;
    }
  }
  return Out;
}

void TKvPathData::SetFormatStr(const String& Value) {
  if (Value == FFormatStr) return;
  // The writer's numbers must read back through the parser as one number each: a pattern
  // whose output holds group separators, exponents, signs or text would be misread.
  for (const double Sample : {123.45, -1234567.25, 0.0, 0.001, -0.5, 99999.0}) {
    const String Text = FormatFloat(Value, Sample, USFormatSettings());
    TPathTokenizer T(Text);
    const String Num = T.GetNum();
    double Read = 0;
    if (Num.empty() || T.Within() || !TryStrToFloat(Num, Read, USFormatSettings()))
      throw EConvertError(Format(u"'%s' is not a valid path number format: '%s' would be misread",
                                 {Value, Text}));
  }
  FFormatStr = Value;
}

}  // namespace kv::gfx::KV_GFX_NS
