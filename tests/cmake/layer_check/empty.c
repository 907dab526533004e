// Nothing: the targets exist for their links.
