#pragma once

/** Levels in dBFS as the meter feed, the inspector and the renderer report them: floored at
    the level that stands for silence, so that no one ever sees minus infinity.
*/
namespace Dbfs
{
    inline constexpr float floor = -100.0f;
}
