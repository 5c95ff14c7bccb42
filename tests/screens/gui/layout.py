"""Where the game's windows and controls lie at window scale 1, for every real-window check and figure script.

A form is its window's client area on the screen: left, top, width, height.
A control is a rectangle in the client pixels of its form; a point is a
point of them.
"""

SCREEN = (1280, 800)  # the virtual screen's size: the game places its windows for it

INTRO = (171, 115, 1007, 487)
MENU = (171, 115, 1007, 487)
LOADING = (171, 115, 999, 487)
BATTLE = (171, 115, 999, 487)
SHOP = (247, 134, 844, 449)
END = (171, 128, 1000, 464)

SKIP_BUTTON = (824, 400, 120, 56)
SURVIVAL_BUTTON = (56, 168, 249, 61)
EXIT_BUTTON = (56, 280, 249, 61)
HINT_BOX = (568, 208, 403, 114)
LOADING_TITLE = (0, 0, 300, 200)
MONEY = (840, 16, 137, 33)
CLIP_BAR = (440, 440, 509, 29)
WALL = (0, 0, 300, 50)  # the battle's sewer wall, where no figure ever walks
ON_THE_WALL = (30, 30)  # a point of the wall, beside the shop
SHOP_REFUSAL = (280, 16, 513, 33)
SHOP_BUY_ROW1 = (728, 100, 97, 33)
SHOP_CLOSE = (800, 8, 41, 33)
END_VIDEO = (56, 0, 944, 464)


def at(form, point):
    """A point of the form's client area, on the screen."""
    return form[0] + point[0], form[1] + point[1]


def on_screen(form, control):
    """A control's rectangle on the screen."""
    return (*at(form, control), control[2], control[3])


def middle(form, control):
    """The middle of a control, on the screen."""
    return at(form, (control[0] + control[2] // 2, control[1] + control[3] // 2))


def whole(form):
    """The whole client area, as a control of its form."""
    return 0, 0, form[2], form[3]


def times(rect, n):
    """A rectangle or point at window scale n."""
    return tuple(v * n for v in rect)
