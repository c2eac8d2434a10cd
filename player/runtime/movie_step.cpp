// One frame of the player's loop. The next frame starts decoding before the collected
// one is copied, so that the copy (the converter's share of a frame) runs beside the
// decode instead of between two decodes.
#include "player/runtime/movie.h"

namespace vx {
namespace {

StepResult FromCopy(CopyResult copy) {
  switch (copy) {
    case CopyResult::kCopied:
      return StepResult::kCopied;
    case CopyResult::kCopiedLate:
      return StepResult::kCopiedLate;
    case CopyResult::kSkipped:
      break;
  }
  return StepResult::kSkipped;
}

CopyResult Copy(Movie* movie, const CopyTarget& target) {
  return CopyMovieFrame(movie, target.pixels, target.pitch, target.destination_height, target.width,
                        target.height, target.copy_flags);
}

void Advance(Movie* movie) {
  MovieNext(movie);
  StartBackgroundDecode(movie);
}

}  // namespace

StepResult StepMovie(Movie* movie, bool advance, const CopyTarget& target) {
  if (!FinishBackgroundDecode(movie)) return StepResult::kDecoding;
  if (MovieFailed(movie)) return StepResult::kFailed;
  // With a single picture the next decode would overwrite the frame being copied.
  const bool overlap = advance && movie->frames.picture_count == 2;
  if (overlap) Advance(movie);
  const CopyResult copy = Copy(movie, target);
  if (advance && !overlap) Advance(movie);
  return FromCopy(copy);
}

}  // namespace vx
