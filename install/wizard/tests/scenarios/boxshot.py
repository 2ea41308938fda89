"""A message box's screenshot, for the installer's scenarios: the display
is shot until the box shows its text as a person would read it, dark
letters on the box's light face, and a shot that never does fails the
case."""
import kzwine
import screenshot


def letters_on_face(shot, rect):
    """Whether the screen rectangle rect (left, top, width, height) of shot
    holds dark letters on a light face: the face covers most of it and the
    letters more than a few pixels. A box not painted yet, or the desktop
    behind it, shows neither."""
    left, top, width, height = rect
    sums = [sum(shot.pixel(x, y) or (0, 0, 0)) for y in range(top, top + height) for x in range(left, left + width)]
    return sum(1 for v in sums if v < 200) > 100 and sum(1 for v in sums if v > 600) * 2 > len(sums)


def shoot_box(case, box, control, name):
    """Screenshots the display into `name` in the scenario's output folder
    until the control `control` of the box `box` (a DialogHelper record)
    shows letters on the box's face (a loaded machine paints late); fails
    `case` when it has not after LOADED_WAIT. Answers the last shot."""
    rect = box.control_rects.get(control)
    case.assertIsNotNone(rect, f"the helper logged no place of control {control} of \"{box.caption}\"")
    shown = screenshot.shoot_until(lambda: screenshot.capture(str(kzwine.output_dir() / name)),
                                   lambda shot: letters_on_face(shot, rect), kzwine.LOADED_WAIT)
    case.assertTrue(letters_on_face(shown, rect), f"no letters on the face of \"{box.caption}\" in {name}")
    return shown
