// Headless stand-ins for window, renderer and audio.
